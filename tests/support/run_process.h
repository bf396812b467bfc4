// Runs a program of this build (the tools, the simulators) for golden-output tests.
// On Windows the program's text-mode line ends ("\r\n") come back as "\n".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brevlin::testing {

struct ProcessResult {
  int exit_code = -1;  // -1: killed by a signal or failed to start
  std::string out;
  std::string err;
};

// Starts `program` with `args`, writes `input` to its standard input and closes it,
// collects both output streams and waits for it to end.
ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::string& input = {});

// The folder of this build's programs (the folder of the running test binary).
std::filesystem::path BuildBinDir();

}  // namespace brevlin::testing
