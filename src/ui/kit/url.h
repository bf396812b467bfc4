// Resolving the addresses inside a web page against the page's own address.
#pragma once

#include <string>
#include <string_view>

namespace brevlin::kit {

// `ref` as an absolute address, read relative to `base` (an absolute http/https address):
// absolute references stay, "//host/x" takes the base's scheme, "/x" the base's origin,
// "x" and "../x" the base's folder; "." and ".." segments are folded.
std::string ResolveUrl(std::string_view base, std::string_view ref);

}  // namespace brevlin::kit
