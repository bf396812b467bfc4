// Where the launcher keeps its skin: a range of its own executable file, between the
// program and the configuration trailer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "base/bytes.h"

namespace brevlin {

class SkinDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies `size` bytes at `offset` out of `file`. Throws SkinDataError when the range is
// negative or lies beyond the end of the file.
Bytes ReadSkinStream(const std::filesystem::path& file, std::int32_t offset, std::int32_t size);

}  // namespace brevlin
