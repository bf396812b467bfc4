/*
 * Tests whether folders look like game folders and proposes where one is or should be, using
 * std::filesystem with error codes so unreadable folders count as not found instead of throwing.
 * FindEntry underlies every name test; CandidateGameFolders joins it with the install list and the
 * drives, SuggestedFolder picks a drive by free space, and CopyLauncherTo places the launcher in
 * the chosen folder.
 */
#include "game/game_folder.h"

#include "base/text.h"
#include "game/folder_text.h"

namespace brevlin {
namespace {

enum class Kind { kFolder, kFile };

// The exact name is tried first; only when it is missing or of the wrong kind are all entries
// scanned with a case-blind compare, so "data" finds "Data". A listing error ends the scan with
// nothing found.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& Parent, std::string_view Name, Kind kind) {
  auto is_kind = [kind](const std::filesystem::directory_entry& e) {
    std::error_code ec;
    return kind == Kind::kFolder ? e.is_directory(ec) : e.is_regular_file(ec);
  };
  std::error_code ec;
  std::filesystem::directory_entry exact(Parent / FolderPath(Name), ec);
  if (!ec && is_kind(exact)) return exact.path();
  std::filesystem::directory_iterator it(Parent, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (SameText(FolderText(it->path().filename()), Name) && is_kind(*it)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

bool HasFolder(const std::filesystem::path& Parent, std::string_view Name) {
  return FindEntry(Parent, Name, Kind::kFolder).has_value();
}

bool HasFile(const std::filesystem::path& Parent, std::string_view Name) {
  return FindEntry(Parent, Name, Kind::kFile).has_value();
}

bool IsGameFolder(const std::filesystem::path& Folder) {
  std::optional<std::filesystem::path> data = FindEntry(Folder, "Data", Kind::kFolder);
  // Data is located once and its real path reused, so the archives are looked for inside whatever
  // letter case the folder actually has.
  return data && HasFolder(Folder, "Map") && HasFolder(Folder, "Wav") &&
         (HasFile(*data, "Vorgue.wil") || HasFile(*data, "Vorgue.wzl"));
}

bool HasDataAndMap(const std::filesystem::path& Folder) {
  return HasFolder(Folder, "data") && HasFolder(Folder, "Map");
}

std::vector<std::string> CandidateGameFolders(const std::vector<std::string>& Drives) {
  std::vector<std::string> found;
  for (std::string_view candidate : kCandidateFolders) {
    std::string relative(candidate);
    for (char& c : relative) {
      if (c == '/') c = kPathDelim;
    }
    // Drives are walked from last to first, so for one candidate a later drive's match is listed
    // before an earlier one's.
    for (auto drive = Drives.rbegin(); drive != Drives.rend(); ++drive) {
      std::string folder = IncludeTrailingDelimiter(*drive) + relative;
      std::error_code ec;
      if (std::filesystem::is_directory(FolderPath(folder), ec) && IsGameFolder(FolderPath(folder)))
        found.push_back(folder);
    }
  }
  return found;
}

std::string SuggestedFolder(const std::vector<std::string>& Drives,
                            const std::function<std::optional<std::uint64_t>(const std::string&)>& FreeSpace,
                            std::string_view Title) {
  const std::string* best = nullptr;
  std::uint64_t most = 0;
  for (auto drive = Drives.rbegin(); drive != Drives.rend(); ++drive) {
    std::optional<std::uint64_t> space = FreeSpace(*drive);
    if (space && *space > most) {  // strictly more: on a tie the later drive stays
      most = *space;
      best = &*drive;
    }
  }
  // Zero never beats the initial most of 0, so drives that all report zero or nothing leave best
  // null.
  if (best == nullptr) return {};
  return IncludeTrailingDelimiter(*best) + std::string(Title) + kPathDelim;
}

std::optional<std::uint64_t> DriveFreeSpace(const std::string& Root) {
  std::error_code ec;
  std::filesystem::space_info info = std::filesystem::space(FolderPath(Root), ec);
  // std::filesystem reports an unknown figure as all ones, so that value is treated as no answer.
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return static_cast<std::uint64_t>(info.available);
}

bool CopyLauncherTo(const std::filesystem::path& Source, const std::filesystem::path& Target) {
  if (Source == Target) return false;
  std::error_code ec;
  if (std::filesystem::equivalent(Source, Target, ec)) return false;
  // symlink_status also sees a dangling link; the target is removed first because copy_file with
  // copy_options::none fails on an existing one.
  if (std::filesystem::exists(std::filesystem::symlink_status(Target, ec))) {
    if (!std::filesystem::remove(Target, ec) || ec) return false;
  }
  return std::filesystem::copy_file(Source, Target, std::filesystem::copy_options::none, ec) && !ec;
}

}  // namespace brevlin
