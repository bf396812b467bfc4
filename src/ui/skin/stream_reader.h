// Reads a component stream ("TPF0" and one root object) into the plain tree. Pure: no
// classes are created and nothing is applied; the skin builder walks the tree afterwards.
// Every count and size in the stream is checked against the bytes left and the limits
// below before anything is allocated, so a damaged or hostile skin costs little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "ui/skin/component_tree.h"

namespace brevlin::skin {

struct StreamLimits {
  // Nesting of objects, lists and collections together.
  std::size_t max_depth = 64;
  // Objects, properties, values, set members and collection items together.
  std::size_t max_nodes = 250'000;
  // The size of one binary value or long, wide or UTF-8 string.
  std::size_t max_value_bytes = 64u << 20;
};

// A stream that cannot be read; `offset` is where the fault was found.
class StreamError : public std::runtime_error {
 public:
  StreamError(const std::string& what, std::size_t offset);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// Reads the whole stream; throws StreamError on any fault, bytes after the root included.
Object ReadComponentStream(std::span<const std::uint8_t> stream, const StreamLimits& limits = {});

// Reads as far as the stream allows, as a component reader leaves a form when it stops at
// a fault: `root` holds every object whose class and name were read before the fault, each
// with the properties read whole (a property cut short is left out, not half applied).
struct PartialRead {
  Object root;
  bool complete = false;
  std::string error;  // with the offset, empty when complete
};
PartialRead ReadComponentStreamPartial(std::span<const std::uint8_t> stream, const StreamLimits& limits = {});

}  // namespace brevlin::skin
