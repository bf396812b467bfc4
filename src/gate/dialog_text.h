// Text rules the account dialogs apply to what the player typed (UTF-8 texts).
#pragma once

#include <cstddef>
#include <string_view>

namespace brevlin {

// The length as the player counts it in an edit field: UTF-16 code units.
std::size_t CharCount(std::string_view utf8);

}  // namespace brevlin
