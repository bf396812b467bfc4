// UTF-8 to UTF-16 without the platform: the log files are UTF-16 on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevlin {

// Never more UTF-16 code units than UTF-8 bytes: each unit consumes at least one byte,
// and a pair of surrogates consumes four.
constexpr std::size_t Utf16Capacity(std::size_t utf8_bytes) { return utf8_bytes; }

// Converts `utf8` into `out`, which has room for Utf16Capacity(utf8.size()) units, and
// returns the number of units written. Each maximal ill-formed subsequence (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value above
// U+10FFFF) becomes one U+FFFD, so a damaged text never ends the conversion.
std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out);

std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace brevlin
