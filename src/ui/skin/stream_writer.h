// Writes the plain tree as a component stream ("TPF0" and the root object), each value with
// the type it holds, so that a tree read from a stream writes back to the same bytes.
#pragma once

#include <stdexcept>

#include "base/bytes.h"
#include "ui/skin/component_tree.h"

namespace brevlin::skin {

// A tree that has no stream form: a name or short string over 255 bytes, an empty class
// name or set member, a Null value, an order or child position that is not an 8, 16 or
// 32-bit integer, an integer outside its type. The message names the object and property.
class StreamWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Bytes WriteComponentStream(const Object& root);

}  // namespace brevlin::skin
