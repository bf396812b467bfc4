// Byte buffers, and the error of a byte text that does not decode (bad Base64, a
// ciphertext shorter than its initialisation block).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace brevlin {

using Bytes = std::vector<std::uint8_t>;

class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Appends v as four little-endian bytes.
inline void AppendU32(Bytes& Out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace brevlin
