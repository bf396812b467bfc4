// Text rules the account dialogs apply to what the player typed (UTF-8 texts).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevlin {

// Drops spaces and control characters (code 32 and below) from both ends; other blanks,
// such as the ideographic space, stay.
std::string_view TrimText(std::string_view text);

// The length as the player counts it in an edit field: UTF-16 code units.
std::size_t CharCount(std::string_view utf8);

// ASCII letters in lower case; every other character unchanged.
std::string LowerCaseAscii(std::string_view text);

}  // namespace brevlin
