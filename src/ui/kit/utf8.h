// UTF-8 helpers for the widgets: texts are UTF-8 std::string everywhere; editing works on
// code points. Bad bytes decode as U+FFFD and never stop a loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevlin::kit {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at s[i] and moves i past it (at least one byte).
char32_t NextCodepoint(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

std::u32string Utf8ToU32(std::string_view s);
std::string U32ToUtf8(std::u32string_view s);
std::size_t Utf8Length(std::string_view s);

// Characters after which a line may break without a space: CJK ideographs, kana, hangul,
// full-width forms and CJK punctuation.
bool IsWideBreakable(char32_t cp);

}  // namespace brevlin::kit
