// Names read from packages and folders are bytes: most are UTF-8, but a site built from a
// folder with names in another code page holds other bytes, which JSON cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace brevlin::pack {

// `bytes` with every byte that does not belong to a well-formed UTF-8 sequence written as
// the four characters \xNN (upper-case hex); valid text comes back unchanged.
std::string EscapeInvalidUtf8(std::string_view bytes);

}  // namespace brevlin::pack
