// zlib streams (RFC 1950, with header) in memory.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>

#include "base/bytes.h"

namespace brevlin {

class ZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compresses at zlib's default level.
Bytes ZlibCompress(std::span<const std::uint8_t> data);

// Inflates one zlib stream; bytes after its end are ignored. Throws ZlibError when the
// stream is damaged or cut short, or when it would inflate to more than `limit` bytes
// (a document from the network must not be able to exhaust memory).
Bytes ZlibInflate(std::span<const std::uint8_t> data, std::size_t limit);

}  // namespace brevlin
