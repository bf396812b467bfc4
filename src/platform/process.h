// Starting game clients and noticing when they end. A started client is known by one
// number kept as decimal text: its process id on Linux, an open process handle with
// full access on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brevlin::platform {

struct TSpawnRequest {
  // Linux: the program and its arguments (argv[1...]).
  std::filesystem::path Program;
  std::vector<std::string> Arguments;
  // Windows: the whole command line, passed as it is (the program is its first word).
  std::string CommandLine;
  // The child's current folder.
  std::filesystem::path Folder;
};

struct TSpawnResult {
  bool Started = false;
  std::uint64_t Id = 0;  // what ClientProcessList keeps
  int SystemError = 0;   // errno / GetLastError when not started
};

// Starts the program with the launcher's environment. Windows: no handle is inherited.
// Linux: only the standard streams are.
TSpawnResult SpawnClient(const TSpawnRequest& Request);

// True once the client has ended (an id that names no client of ours counts as ended);
// its process is then reaped or its handle closed, so ask once more and the id is stale.
bool ClientEnded(std::uint64_t Id);

// The full path of a program found on PATH; empty when there is none.
std::filesystem::path FindOnPath(const std::string& Program);

}  // namespace brevlin::platform
