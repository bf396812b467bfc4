// UTF-8 and UTF-16 for the stream's texts. Strict where the stream must come back byte for
// byte (a bad sequence is reported, not replaced), lenient where a text is only shown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brevlin::skin {

// The code point of the well-formed UTF-8 sequence at s[i] and its length in bytes; nothing
// for a bad, overlong or cut sequence or an encoded surrogate.
struct DecodedChar {
  char32_t code;
  std::size_t length;
};
std::optional<DecodedChar> DecodeUtf8(std::string_view s, std::size_t i);

void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);

// UTF-16 → UTF-8; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::u16string_view units);

}  // namespace brevlin::skin
