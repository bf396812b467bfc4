#include "base/six_bit_buffer.h"

#include <algorithm>

#include "base/msg_encoding.h"

namespace brevlin {

std::size_t EncodeBuf6(std::span<const std::uint8_t> src, char* dest) {
  if (src.empty()) return 0;
  return SixBitEncode(src.data(), src.size(), dest);
}

std::size_t DecodeBuf6(std::string_view src, std::uint8_t* dest) {
  std::size_t whole = src.size() - src.size() % 4;
  if (whole == 0) return 0;
  // SixBitDecode ends with a zero byte, which DecodeBuf6 must not write: decode the
  // last group separately.
  std::size_t n = whole > 4 ? SixBitDecode(src.data(), whole - 4, dest) : 0;
  std::uint8_t tail[4];
  SixBitDecode(src.data() + whole - 4, 4, tail);
  std::copy_n(tail, 3, dest + n);
  return n + 3;
}

}  // namespace brevlin
