// Conversions between the program's UTF-8 texts and the 8-bit code page 936 (GBK) texts
// of the trailer, the records and the two TCP links. Never the locale's code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevlin::platform {

// UTF-8 → code page 936. Characters that code page 936 cannot hold become "?".
std::string Utf8ToAnsi(std::string_view utf8);

// Code page 936 → UTF-8. Bytes that do not form a code page 936 character become U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);

// The same conversions where a replacement would lose text: nothing when a character has
// no code page 936 form or the input is not valid in its own encoding.
std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8);
std::optional<std::string> AnsiToUtf8Exact(std::string_view ansi);

}  // namespace brevlin::platform
