/*
 * Builds the self-update script from a SelfUpdatePlan through ScriptText's steps and derives the
 * targets for archive members. Folder comparisons ignore trailing separators, and both '/' and '\'
 * count as separators.
 */
#include "update/self_update_script.h"

#include <filesystem>

#include "base/relative_path.h"

namespace brevlin {
namespace {

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// Compared as the table's "with a trailing delimiter added to both".
bool SameFolder(std::string_view a, std::string_view b) {
  // For example, "/home/g/" and "/home/g" match, while "/home/g" and "/home/gx" do not.
  return WithoutTrailingSeparators(a) == WithoutTrailingSeparators(b);
}

std::string_view FolderOf(std::string_view file) {
  const std::size_t last = file.find_last_of("/\\");
  // A bare file name has no folder and gives empty, which skips CreateFolder.
  return last == std::string_view::npos ? std::string_view{} : file.substr(0, last);
}

}  // namespace

ScriptText SelfUpdateScript(const SelfUpdatePlan& plan) {
  // Sources and targets pair by index, and a mismatch throws before any step is written.
  if (plan.Targets.size() != plan.Sources.size()) {
    throw ScriptError("self-update: " + std::to_string(plan.Sources.size()) + " sources for " +
                      std::to_string(plan.Targets.size()) + " targets");
  }
  ScriptText script;
  if (plan.WaitForPid != 0) script.WaitProcessGone(plan.WaitForPid, "WaitMySelf");
  if (!plan.RunningExe.empty()) script.DeleteUntilGone(plan.RunningExe, "DelMySelf");
  if (!plan.OldExe.empty()) script.DeleteUntilGone(plan.OldExe, "DelMyOldExe");
  // Every target is deleted before the first move, so no move starts while an old target remains.
  for (std::size_t i = 0; i < plan.Targets.size(); ++i) {
    script.DeleteUntilGone(plan.Targets[i], "DeleteDest" + std::to_string(i));
  }
  for (std::size_t i = 0; i < plan.Sources.size(); ++i) {
    const std::string_view folder = FolderOf(plan.Targets[i]);
    if (!folder.empty() && !SameFolder(folder, plan.HomePath)) script.CreateFolder(folder);
    script.MoveUntilMoved(plan.Sources[i], plan.Targets[i], "moveFile" + std::to_string(i));
  }
  // The temporary folder itself is never removed, only an extraction folder inside or beside it.
  if (!plan.ExtractFolder.empty() && !SameFolder(plan.ExtractFolder, plan.TempFolder)) {
    script.DeleteFolderTree(plan.ExtractFolder);
  }
  // The new launcher starts only after every move, and the script deletes itself last.
  script.MakeExecutable(plan.NewExe).Start(plan.NewExe).DeleteSelf();
  return script;
}

std::vector<std::string> SelfUpdateTargets(const std::vector<std::string>& sources, std::string_view extract_folder,
                                           std::string_view home_path) {
  std::vector<std::string> targets;
  for (const std::string& source : sources) {
    if (extract_folder.empty() || !std::string_view(source).starts_with(extract_folder)) {
      throw UnsafePathError("\"" + source + "\" is not in the extraction folder \"" + std::string(extract_folder) +
                            "\"");
    }
    // For example, source /tmp/x/sub/b.dat with folder /tmp/x leaves /sub/b.dat, then sub/b.dat
    // once the leading separator is stripped, and so gives home/sub/b.dat.
    std::string_view rest = std::string_view(source).substr(extract_folder.size());
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
    // CheckedRelativePath throws for a remainder that could climb out, and the catch in
    // UpdateMySelf then logs the failure.
    targets.push_back(Utf8OfPath(PathOfUtf8(home_path) / CheckedRelativePath(rest)));
  }
  return targets;
}

}  // namespace brevlin
