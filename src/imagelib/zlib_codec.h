// zlib streams in memory: the pixel data of libraries, the version package, the files
// of the resource site.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace brevlin {

class EZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The default ceiling of inflated data: outside input must not make us allocate without
// bound.
inline constexpr std::size_t kMaxInflatedSize = std::size_t{256} << 20;

// Inflates one complete zlib stream; throws EZlibError with zlib's message for data that
// are not valid zlib, are cut short, or inflate to more than MaxSize bytes.
std::vector<std::uint8_t> ZlibInflate(std::span<const std::uint8_t> Data, std::size_t MaxSize = kMaxInflatedSize);
std::vector<std::uint8_t> ZlibDeflate(std::span<const std::uint8_t> Data, int Level = 6);

}  // namespace brevlin
