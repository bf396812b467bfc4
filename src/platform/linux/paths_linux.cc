/*
 * Resolves temporary and executable locations. Temporary files are created in TMPDIR, or /tmp/
 * when it is unset or empty. The descriptor is closed at once, leaving an empty file with a unique
 * name whose path is returned.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace brevlin::platform {

std::filesystem::path TempFolder() {
  const char* dir = ::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') return std::filesystem::path(dir);
  return std::filesystem::path("/tmp/");
}

std::filesystem::path UniqueTempFile(std::string_view prefix) { return UniqueTempFile(prefix, {}); }

std::filesystem::path UniqueTempFile(std::string_view prefix, std::string_view suffix) {
  return UniqueFileIn(TempFolder(), prefix, suffix);
}

std::filesystem::path UniqueFileIn(const std::filesystem::path& folder, std::string_view prefix,
                                   std::string_view suffix) {
  std::string name = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  // mkstemps replaces the six Xs. The suffix length tells it how many trailing characters to keep
  // after them, e.g. 4 for ".log".
  int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a temporary file");
  ::close(fd);
  return name;
}

std::filesystem::path ExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::filesystem::path ExecutableFolder() { return ExecutablePath().parent_path(); }

std::uint64_t InstanceNumber() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace brevlin::platform
