// RAR (4 and 5) and ZIP archives of update items and embedded files, through libarchive.
// Extraction stays inside its target folder: a member whose name is absolute, carries a
// drive letter or a ".." segment, or that is a link, refuses the whole archive, and so
// does a member that would be written through a link already inside the folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevlin {

class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file members' names in archive order, as stored ("/" or "\" separators); folders
// are left out. Throws ArchiveError for a file that is no readable archive.
std::vector<std::string> ListArchiveFiles(const std::filesystem::path& archive);

// Writes every file member below `folder` (created with parents; member folders
// recreated, existing files replaced) and returns the members' names in archive order.
// Every member is checked before the first byte is written, so a refused archive writes
// nothing. Throws ArchiveError (UnsafePathError for a name that would leave `folder`).
std::vector<std::string> ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace brevlin
