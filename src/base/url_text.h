// Addresses in texts people read (error messages, logs, an update item's fail reason):
// an FTP or web address may carry a password ("ftp://user:secret@host/file"), which
// must not end up there.
#pragma once

#include <string>
#include <string_view>

namespace brevlin {

// `url` with the password of its user part replaced by "***"; an address without one
// comes back unchanged.
std::string UrlWithoutPassword(std::string_view url);

}  // namespace brevlin
