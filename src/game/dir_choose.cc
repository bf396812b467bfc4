/*
 * Drives the game-folder chooser. It holds the folder list and the selection, filling them from
 * quick candidates and from a DeepSearch whose worker-thread events are posted back to the view's
 * thread. When the form closes, it validates the choice by creating the game subfolders, recording
 * the home path and copying the launcher there.
 */
#include "game/dir_choose.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "game/folder_text.h"
#include "game/game_folder.h"

namespace brevlin {

using namespace dir_choose_text;

TfrmDirChoose::TfrmDirChoose(IDirChooseView& View, GameFolderContext& Context)
    : FView(View),
      FContext(Context),
      FSearch([&system = Context.System](const std::filesystem::path& folder) { return system.Subfolders(folder); }),
      FAlive(std::make_shared<TfrmDirChoose*>(this)) {
  FView.SetCaption(kCaptionInitial);
  FView.SetSearchStatus(kSearchReady);
  FView.SetSearchButtonText(kSearchButton);
}

TfrmDirChoose::~TfrmDirChoose() {
  // The worker's handlers read FAlive, so it ends first; tasks it posted that are still
  // queued then find the chooser gone.
  FSearch.StopAndWait();
}

void TfrmDirChoose::PostHere(std::function<void()> Task) {
  FView.Post([alive = std::weak_ptr<TfrmDirChoose*>(FAlive), task = std::move(Task)] {
    // The task runs only while the chooser exists; once it is destroyed, the weak pointer has
    // expired and the task is dropped.
    if (alive.lock()) task();
  });
}

void TfrmDirChoose::AddDirToList(const std::string& Dir, bool Select) {
  if (Dir.empty()) return;
  // Duplicates are matched case-insensitively. A new folder is always selected; an existing one
  // only when Select is true.
  auto it = std::find_if(FDirs.begin(), FDirs.end(), [&](const std::string& d) { return SameText(d, Dir); });
  if (it == FDirs.end()) {
    FDirs.push_back(Dir);
    FSelected = static_cast<int>(FDirs.size()) - 1;
  } else if (Select) {
    FSelected = static_cast<int>(it - FDirs.begin());
  }
  Show();
}

void TfrmDirChoose::SelectIndex(int Index) {
  // Any out-of-range index, such as -1 for no row, clears the selection.
  FSelected = Index >= 0 && Index < static_cast<int>(FDirs.size()) ? Index : -1;
}

void TfrmDirChoose::BtnChooseClick() {
  if (std::optional<std::string> folder = FView.BrowseForFolder(kBrowseTitle); folder && !folder->empty())
    AddDirToList(IncludeTrailingDelimiter(*folder), true);
}

void TfrmDirChoose::BtnSearchClick() {
  if (FInSearch) {
    // This only asks the worker to stop. FInSearch stays true until OnDone posts SearchEnded, so
    // the form refuses to close in the meantime.
    FSearch.RequestStop();
    FView.SetSearchButtonText(kSearchButton);
    return;
  }
  FInSearch = true;
  FView.SetSearchStatus(kSearching);
  std::vector<std::string> drives = FContext.System.DriveList();
  FView.SetButtonsEnabled(false);
  FView.SetSearchButtonText(kStopButton);
  FView.SetCaption(kCaptionSearch);
  FDirs.clear();
  FSelected = -1;
  Show();
  for (const std::string& folder : CandidateGameFolders(drives)) AddDirToList(folder, false);

  DeepSearch::Handlers events;
  // These handlers run on the worker, so they only post. The folder text is copied into the task
  // because the worker's string is not kept after the call.
  events.OnFolder = [this](const std::string& folder) { PostHere([this, folder] { FView.SetSearchStatus(folder); }); };
  events.OnFound = [this](const std::string& folder) { PostHere([this, folder] { AddDirToList(folder, false); }); };
  events.OnDone = [this] { PostHere([this] { SearchEnded(); }); };
  FSearch.Start(std::move(drives), std::move(events));
}

void TfrmDirChoose::SearchEnded() {
  FView.SetSearchStatus(kSearchDone);
  FView.SetSearchButtonText(kSearchButton);
  FInSearch = false;
  FView.SetButtonsEnabled(true);
}

bool TfrmDirChoose::FormCloseQuery(bool Cancelling) {
  // While a search runs, closing is refused even when cancelling.
  if (FInSearch) return false;
  return Cancelling || ValidateChoice();
}

void TfrmDirChoose::Refuse() {
  if (FContext.Print) FContext.Print(mtError, kRefusedStatus);
  FView.ShowWarning(kRefusedCaption, kRefusedText);
}

bool TfrmDirChoose::ValidateChoice() {
  if (FSelected < 0 || FSelected >= static_cast<int>(FDirs.size()) || FDirs[FSelected].empty()) {
    Refuse();
    return false;
  }
  const std::string folder = IncludeTrailingDelimiter(FDirs[FSelected]);
  const std::filesystem::path home = FolderPath(folder);
  std::error_code ec;
  for (const char* sub : {"data", "Map", "Wav"}) {
    // Created only where no folder of that name (in any letter case) is there yet.
    if (!HasFolder(home, sub)) std::filesystem::create_directories(home / sub, ec);
    // Each subfolder is checked again after creation, so a folder that still does not exist
    // refuses the choice even when no error was reported.
    if (ec || !HasFolder(home, sub)) {
      // A folder on a drive that is gone, or one the player may not write to, cannot
      // hold the game: the chooser stays open.
      Refuse();
      return false;
    }
  }
  FContext.State.HomePath = home;
  const std::filesystem::path copy = home / FContext.Launcher.filename();
  // NeedRelaunch is set only when the copy succeeded, the running launcher is not that copy, and
  // the launcher's own folder lacks the data and Map folders.
  if (CopyLauncherTo(FContext.Launcher, copy) && FContext.Launcher != copy &&
      !HasDataAndMap(FContext.Launcher.parent_path())) {
    FContext.State.NeedRelaunch = true;
  }
  return true;
}

}  // namespace brevlin
