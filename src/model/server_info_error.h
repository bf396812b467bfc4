// The error a server-information text or a security file raises when it cannot be
// read: a layer that does not decode, an XML document that is not well-formed, or a
// number that does not parse. Its message never quotes the document.
#pragma once

#include <stdexcept>

namespace brevlin {

class ServerInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brevlin
