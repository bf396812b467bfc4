// Small archives made by the tests: ZIP through libarchive's writer, and stored
// (uncompressed) RAR 4 and RAR 5 archives laid out byte by byte, since no free tool
// writes RAR.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brevlin::testing {

struct Member {
  std::string name;     // "/" between folders (RAR 4 stores "\\")
  std::string content;  // for a link member: the link's target
  bool link = false;
};

enum class ArchiveKind { Zip, Rar4, Rar5 };

std::string ArchiveKindName(ArchiveKind kind);

// The archive's bytes. Links are only possible in ZIP.
std::string MakeArchive(ArchiveKind kind, const std::vector<Member>& members);

}  // namespace brevlin::testing
