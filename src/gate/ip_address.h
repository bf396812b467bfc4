// Whether a server's Host is used as an address directly or looked up first.
#pragma once

#include <string_view>

namespace brevlin {

// True when the text contains a dotted IPv4 address anywhere (the test is not anchored,
// so "gate-10.0.0.1.example" counts too and is then used unchanged).
bool IsIPAddress(std::string_view Text);

}  // namespace brevlin
