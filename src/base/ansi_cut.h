// Cutting 8-bit code page 936 text to a room of bytes without leaving half a character:
// a byte from 0x81 to 0xFE leads a two-byte character, every other byte stands alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace brevlin {

// The longest prefix of `Ansi` of at most `MaxBytes` bytes that ends between characters.
// A lead byte at the very end of the text (a damaged character) counts as one byte.
constexpr std::string_view CutAnsiWhole(std::string_view Ansi, std::size_t MaxBytes) {
  std::size_t end = 0;
  while (end < Ansi.size()) {
    const auto byte = static_cast<unsigned char>(Ansi[end]);
    const std::size_t width = (byte >= 0x81 && byte <= 0xFE && end + 1 < Ansi.size()) ? 2 : 1;
    if (end + width > MaxBytes) break;
    end += width;
  }
  return Ansi.substr(0, end);
}

}  // namespace brevlin
