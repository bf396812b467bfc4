// Shared pieces of the library, site and version-package subcommands: keys, failing with
// one line, and a progress bar.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/keys.h"

namespace brevlin::pack {

// The built-in keys, or those of the keys file when one is given.
KeySet KeysFrom(const std::string& KeysFile);

// Runs Body; an exception becomes "brevlin-pack: <reason>" on stderr and exit code 1.
void RunOrFail(const std::function<void()>& Body);

// Thrown by a command that has already reported why it fails.
struct CommandFailed {
  int ExitCode = 1;
};

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class TProgressBar {
 public:
  TProgressBar();
  ~TProgressBar();
  void Update(std::int64_t Done, std::int64_t Total, std::string_view What);

 private:
  bool FActive;
  int FLastPermille = -1;
};

}  // namespace brevlin::pack
