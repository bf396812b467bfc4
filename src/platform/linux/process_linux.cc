#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/process.h"

extern char** environ;

namespace brevlin::platform {

namespace {

// posix_spawn's file actions, freed on every way out.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

TSpawnResult SpawnClient(const TSpawnRequest& Request) {
  std::string program = Request.Program.string();
  std::vector<std::string> args = Request.Arguments;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  FileActions actions;
  // The client gets the standard streams only: an inherited listening socket or gate
  // connection would outlive the launcher in the client, keeping the port taken and the
  // gate connection open.
  if (const int err = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3); err != 0) return {false, 0, err};
  if (!Request.Folder.empty()) {
    if (const int err = posix_spawn_file_actions_addchdir_np(actions.get(), Request.Folder.c_str()); err != 0) {
      return {false, 0, err};
    }
  }
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (err != 0) return {false, 0, err};
  return {true, static_cast<std::uint64_t>(pid), 0};
}

bool ClientEnded(std::uint64_t Id) {
  // 0 or a number beyond pid_t would make waitpid wait for a whole process group.
  if (Id == 0 || Id > static_cast<std::uint64_t>(INT32_MAX)) return true;
  int status = 0;
  pid_t r = 0;
  do {
    r = waitpid(static_cast<pid_t>(Id), &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r != 0;  // reaped now, or not a child of ours (any more)
}

std::filesystem::path FindOnPath(const std::string& Program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || Program.empty()) return {};
  std::string_view rest(path);
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(dir) / Program;
      if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace brevlin::platform
