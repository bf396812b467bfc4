/*
 * Implements what every source kind shares: the update decision, the Download sequence of check,
 * prepare, fetch and install, and the mapping of Path and FileName to a place in the game folder.
 * It also does the install, which either copies a plain file or extracts an archive into a fresh
 * temporary folder and copies its members. Subclasses supply the fetch through DoDownload and
 * report through Progress or ByteProgress. The temporary file belongs to the tool and is removed
 * with it unless DeleteTempFile is turned off.
 */
#include "update/update_tool.h"

#include <random>
#include <system_error>

#include "base/relative_path.h"
#include "base/text.h"
#include "platform/paths.h"
#include "update/archive.h"
#include "update/file_md5.h"

namespace brevlin {
namespace fs = std::filesystem;
namespace {

// A folder name nobody else picks: 32 hexadecimal digits.
std::string NewGuidText() {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::random_device device;
  // Two draws of the random device fill the 64-bit seed. Each digit takes the low four bits of one
  // generator output.
  std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
  std::string out;
  for (int i = 0; i < 32; ++i) out += kHex[random() & 15];
  return out;
}

// A folder rule made only of separators and "." names the folder itself.
bool NamesTheFolderItself(std::string_view rule) {
  for (char c : rule) {
    if (c != '/' && c != '\\' && c != '.') return false;
  }
  // For example, an empty rule, ".", "./" and "/" all name the folder itself. Rules such as ".."
  // or "./.." go to JoinBelow like any other rule.
  return rule.find("..") == std::string_view::npos;
}

fs::path FolderBelow(const fs::path& base, std::string_view rule) {
  if (NamesTheFolderItself(rule)) return base;
  return JoinBelow(base, rule);
}

// Removes a folder when it goes out of scope (the extraction folder of an install).
struct RemoveFolderLater {
  fs::path folder;
  ~RemoveFolderLater() {
    // Errors go to ignored, so the cleanup does not throw while an exception from Setup is
    // unwinding.
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

void ReplaceFile(const fs::path& source, const fs::path& target) {
  fs::create_directories(target.parent_path());
  // The existing target is removed first because copy_file with default options fails when the
  // target exists.
  if (fs::exists(target)) fs::remove(target);
  fs::copy_file(source, target);
}

}  // namespace

TUpdateTool::TUpdateTool(TUpdateItem& AUpdateItem)
    : FUpdateItem(AUpdateItem), FTempFileName(platform::UniqueTempFile("tmp")) {}

TUpdateTool::~TUpdateTool() {
  if (FDeleteTempFile) DeleteFile();
}

void TUpdateTool::DeleteFile() {
  std::error_code ignored;
  fs::remove(FTempFileName, ignored);
}

void TUpdateTool::Print(std::string_view Text) const {
  if (OnPrint) OnPrint(FUpdateItem, Text);
}

void TUpdateTool::Progress(std::uint64_t Total, std::uint64_t Position) {
  constexpr std::uint64_t kMax = 0x7FFFFFFF;
  const auto position = static_cast<std::int64_t>(std::min(Position, kMax));
  // Positions are clamped to the int32 range, then any that is not above the last one raised is
  // dropped. Raising 100, 100, 50 and 200 reaches OnProgress only for 100 and 200. The first
  // position after ResetProgress, even 0, always passes.
  if (position <= FLastPosition) return;
  FLastPosition = position;
  if (OnProgress) {
    OnProgress(FUpdateItem, static_cast<std::int32_t>(std::min(Total, kMax)), static_cast<std::int32_t>(position));
  }
}

void TUpdateTool::ByteProgress(std::uint64_t Received, std::optional<std::uint64_t> Total) {
  if (Total) FAnnouncedSize = static_cast<std::int32_t>(std::min<std::uint64_t>(*Total, 0x7FFFFFFF));
  // Without an announced total, the received count doubles as the total, so the bar reads full at
  // each step.
  Progress(Total.value_or(Received), Received);
}

bool TUpdateTool::TakeDownload() {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(FTempFileName, ec);
  // A missing temporary file and an empty one both count as a failed download.
  FFileISOk = !ec && size > 0;
  if (!FFileISOk) FFailReason = "the download is empty";
  return FFileISOk;
}

fs::path TUpdateTool::GetFullPath() const {
  std::string rule = FUpdateItem.Path();
  fs::path folder;
  if (!rule.empty() && rule.front() == '$') {
    // A rule starting with '$' lies below the resource folder. With ResourcePath "res" and Path
    // "$data", the folder is home/res/data/.
    folder = FolderBelow(FolderBelow(FHomePath, FResourcePath), std::string_view(rule).substr(1));
  } else {
    // A leading "./" or ".\" is dropped, so "./data" and "data" give the same folder. A lone "."
    // is kept and names the game folder itself.
    if (rule.size() > 1 && rule[0] == '.' && (rule[1] == '\\' || rule[1] == '/')) rule.erase(0, 2);
    folder = FolderBelow(FHomePath, rule);
  }
  return folder / "";
}

fs::path TUpdateTool::GetFullName() const { return JoinBelow(GetFullPath(), FUpdateItem.FileName()); }

bool TUpdateTool::CheckNeedUpdate() {
  if (OnCheckNeedUpdateEvent) {
    bool need = false;
    OnCheckNeedUpdateEvent(FUpdateItem, need);
    return need;
  }
  Print("正在检查：" + FUpdateItem.FileName());
  const fs::path target = GetFullName();
  if (!fs::exists(target)) return true;
  if (FUpdateItem.Code().empty()) return false;
  return !SameMd5(FUpdateItem.Code(), FileMd5Hex(target));
}

TDownloadResult TUpdateTool::Download() {
  if (!CheckNeedUpdate()) return drCurrent;
  const std::string& name = FUpdateItem.FileName();
  Print("正在更新：" + name);
  Prepare();
  if (!DoDownload()) {
    if (FFailReason.empty()) FFailReason = "download failed";
    Print("更新失败：" + name);
    return drFailed;
  }
  bool installed = false;
  try {
    installed = Setup();
  } catch (const std::exception& e) {
    FFailReason = e.what();
    Print("更新失败：" + name);
    // The exception goes on to the caller once the reason is noted. RunItem turns it into a
    // refused or failed outcome.
    throw;
  }
  // Reported once the file is in place, so a refused install never reads "complete".
  Print("更新完成：" + name);
  if (!installed) {
    FFailReason = "the download is empty";
    return drFailed;
  }
  return drInstalled;
}

void TUpdateTool::CheckCode(const fs::path& file, std::string_view what) const {
  if (FUpdateItem.Code().empty()) return;
  const std::string actual = FileMd5Hex(file);
  if (!SameMd5(FUpdateItem.Code(), actual)) {
    throw UpdateRefused(std::string(what) + " has MD5 " + actual + ", not " + FUpdateItem.Code());
  }
}

std::vector<std::string> TUpdateTool::ExtractArchiveFresh() {
  // FExtractPath is set before extraction starts, so Setup can remove a partly filled folder when
  // extraction throws.
  FExtractPath = platform::TempFolder() / NewGuidText() / "";
  try {
    return ExtractArchive(FTempFileName, FExtractPath);
  } catch (const UnsafePathError& e) {
    throw UpdateRefused(e.what());
  } catch (const ArchiveError& e) {
    throw UpdateRefused(e.what());
  }
}

bool TUpdateTool::Setup() {
  if (!FFileISOk || !fs::exists(FTempFileName)) return false;
  const fs::path folder = GetFullPath();
  const fs::path target = GetFullName();
  if (!FUpdateItem.Zip()) {
    CheckCode(FTempFileName, "the download");
    ReplaceFile(FTempFileName, target);
    return true;
  }
  // The cleanup folder is filled in on both paths, the failing extraction through the catch and
  // the good one just below. The extraction folder is therefore removed whichever way Setup
  // leaves.
  RemoveFolderLater cleanup;
  const std::vector<std::string> names = [&] {
    try {
      return ExtractArchiveFresh();
    } catch (...) {
      cleanup.folder = FExtractPath;
      throw;
    }
  }();
  cleanup.folder = FExtractPath;
  if (!FUpdateItem.Code().empty()) {
    // The member that the item names carries the digest; an archive without it is refused.
    const fs::path wanted = CheckedRelativePath(FUpdateItem.FileName());
    const std::string* member = nullptr;
    for (const std::string& name : names) {
      // The last exact match wins. The next loop falls back to the first member that SameText
      // accepts, and only when no exact match was found.
      if (CheckedRelativePath(name) == wanted) member = &name;
    }
    for (const std::string& name : names) {
      if (member == nullptr && SameText(CheckedRelativePath(name).string(), wanted.string())) member = &name;
    }
    if (member == nullptr) throw UpdateRefused("the archive holds no " + FUpdateItem.FileName());
    // The digest is checked before any file is copied, so a refused archive leaves the game folder
    // as it was.
    CheckCode(FExtractPath / CheckedRelativePath(*member), "archive member " + *member);
  }
  for (const std::string& name : names) {
    const fs::path source = FExtractPath / CheckedRelativePath(name);
    // Each member keeps its relative name below the target folder and is deleted from the
    // extraction folder once copied.
    ReplaceFile(source, JoinBelow(folder, name));
    fs::remove(source);
  }
  return true;
}

void TUpdateTool::ExtractFiles(std::vector<fs::path>& List) {
  if (!FUpdateItem.Zip()) {
    FExtractPath = FTempFileName.parent_path() / "";
    List.push_back(FTempFileName);
    return;
  }
  for (const std::string& name : ExtractArchiveFresh()) List.push_back(FExtractPath / CheckedRelativePath(name));
}

}  // namespace brevlin
