/*
 * Runs the recursive drive search on a single worker thread. The stop flag is polled before each
 * drive and each folder entry. Start joins any earlier worker before clearing the flag.
 */
#include "game/deep_search.h"

#include <utility>

#include "game/folder_text.h"
#include "game/game_folder.h"

namespace brevlin {

DeepSearch::DeepSearch(ListSubfolders List) : FList(std::move(List)) {}

DeepSearch::~DeepSearch() { StopAndWait(); }

void DeepSearch::StopAndWait() {
  RequestStop();
  if (FWorker.joinable()) FWorker.join();
}

void DeepSearch::Start(std::vector<std::string> Drives, Handlers Events) {
  StopAndWait();
  // The flag is reset only after the old worker has been joined, so that worker cannot miss its
  // stop request.
  FStop.store(false);
  FWorker = std::thread([this, drives = std::move(Drives), events = std::move(Events)] { Run(drives, events); });
}

void DeepSearch::Run(const std::vector<std::string>& Drives, const Handlers& Events) {
  for (std::size_t i = 1; i <= Drives.size() && !FStop.load(); ++i) {
    // With drives A, B, C, i runs 1 to 3 and picks B, C, then A. Only A, searched last, gets
    // ReportFolder false.
    const std::string& drive = Drives[i % Drives.size()];  // the first drive comes last
    SearchFolder(IncludeTrailingDelimiter(drive), i != Drives.size(), Events);
  }
  if (Events.OnDone) Events.OnDone();
}

void DeepSearch::SearchFolder(const std::string& Folder, bool ReportFolder, const Handlers& Events) {
  if (ReportFolder && Events.OnFolder) Events.OnFolder(Folder);
  for (const std::string& name : FList(FolderPath(Folder))) {
    if (FStop.load()) return;
    // These names are skipped at every depth, not only at a drive's root.
    if (name == "." || name == ".." || name == "Windows" || name == "Users") continue;
    std::string sub = Folder + name + kPathDelim;
    // A found folder is still descended into, so a game folder nested inside another is reported
    // too.
    if (IsGameFolder(FolderPath(sub)) && Events.OnFound) Events.OnFound(Folder + name);
    SearchFolder(sub, ReportFolder, Events);
  }
}

}  // namespace brevlin
