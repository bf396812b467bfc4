// The text field of the fixed-size records that travel to peers: one length byte, then a
// fixed room of 8-bit (code page 936) characters. Bytes after the text are zero.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace brevlin {

#pragma pack(push, 1)
template <std::size_t N>
struct TShortString {
  static_assert(N < 256, "the length byte counts at most 255 characters");
  static constexpr std::size_t kRoom = N;

  std::uint8_t Len = 0;
  char Text[N] = {};

  // Stores `ansi` cut to the room, in bytes: a two-byte character at the end may be cut
  // in half, which is what the peers of these records expect.
  void Assign(std::string_view ansi) {
    std::size_t n = std::min(ansi.size(), N);
    Len = static_cast<std::uint8_t>(n);
    std::memcpy(Text, ansi.data(), n);
    std::memset(Text + n, 0, N - n);
  }

  // The stored text; a length byte beyond the room (a damaged record) is read as the room.
  std::string_view View() const { return {Text, std::min<std::size_t>(Len, N)}; }
};
#pragma pack(pop)

}  // namespace brevlin
