// A stored skin is the component stream, zlib-compressed, then enciphered under the skin
// key; the launcher keeps it inside its own file, between the program and the trailer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

#include "base/bytes.h"

namespace brevlin {

class SkinDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A skin inflates to no more than this; a damaged length field cannot exhaust memory.
inline constexpr std::size_t kMaxSkinStreamBytes = 64u << 20;

// Copies `size` bytes at `offset` out of `file` (the launcher's own executable). Throws
// SkinDataError when the range is negative or lies beyond the end of the file.
Bytes ReadSkinStream(const std::filesystem::path& file, std::int32_t offset, std::int32_t size);

// The component stream of stored skin bytes: deciphered under `key`, then inflated.
// Throws (CipherError, ZlibError) when the bytes are not a skin under that key.
Bytes OpenSkinLayers(std::span<const std::uint8_t> stored, std::string_view key);
// The stored form of a component stream.
Bytes SealSkinLayers(std::span<const std::uint8_t> stream, std::string_view key);

}  // namespace brevlin
