/*
 * Sets HomePath at start-up or lets the player change it later, both through the folder chooser,
 * whose list is filled before ShowModal.
 */
#include "game/game_home.h"

#include <string>

#include "game/folder_text.h"
#include "game/game_folder.h"

namespace brevlin {
namespace {

// HomePath always ends with a separator, so one is appended as text before the folder becomes a
// path again.
std::filesystem::path AsHome(const std::filesystem::path& Folder) {
  return FolderPath(IncludeTrailingDelimiter(FolderText(Folder)));
}

}  // namespace

bool CheckGameHome(GameFolderContext& Context, IDirChooseView& View, std::string_view Title) {
  const std::filesystem::path own = Context.Launcher.parent_path();
  if (IsGameFolder(own) || HasDataAndMap(own)) {
    Context.State.HomePath = AsHome(own);
    return true;
  }
  // The installer's folder is read before the chooser is built; an empty answer is ignored by
  // AddDirToList.
  std::string installed = Context.System.InstalledGamePath();
  TfrmDirChoose chooser(View, Context);
  std::vector<std::string> drives = Context.System.DriveList();
  chooser.AddDirToList(SuggestedFolder(
                           drives, [&](const std::string& root) { return Context.System.FreeSpace(root); }, Title),
                       true);
  chooser.AddDirToList(installed, false);
  chooser.SetCaption(dir_choose_text::kCaptionInstall);
  for (const std::string& folder : CandidateGameFolders(drives)) chooser.AddDirToList(folder, false);
  return chooser.ShowModal();
}

void ReChooseGameFolder(GameFolderContext& Context, IDirChooseView& View, const RestartLauncher& Restart) {
  try {
    TfrmDirChoose chooser(View, Context);
    chooser.AddDirToList(FolderText(Context.State.HomePath), false);
    chooser.SetCaption(dir_choose_text::kCaptionCurrent);
    chooser.ShowModal();
  } catch (const std::exception&) {
    // The restart below still runs: the launcher must not stay in a half-changed state.
  }
  // HomePath is read only after the chooser has closed, so the restart target is the new folder
  // after OK and the old one after Cancel or an exception.
  Restart(Context.Launcher, Context.State.HomePath / Context.Launcher.filename());
}

}  // namespace brevlin
