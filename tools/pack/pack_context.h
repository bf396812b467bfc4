// What every brevlin-pack subcommand shares: the keys in use and the one-line error.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "crypto/keys.h"

namespace brevlin::pack {

// Bad input: main prints "brevlin-pack: <message>" on stderr and exits 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackContext {
  std::string keys_file;  // --keys FILE; empty: the keys this tool was built with

  KeySet Keys() const { return keys_file.empty() ? KeySet::Builtin() : KeySet::FromFile(keys_file); }
};

}  // namespace brevlin::pack
