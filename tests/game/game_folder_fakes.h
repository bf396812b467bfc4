// Test doubles for the game-folder detection: drives that are test folders, and a
// chooser form that records what it shows and queues posted tasks until the test runs
// them (as the dialog's loop would).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/dir_choose.h"
#include "game/dir_choose_view.h"
#include "game/folder_text.h"
#include "game/game_folder_system.h"
#include "platform/game_folders.h"

namespace brevlin::testing {

// A folder's text as the chooser lists it.
inline std::string Folder(const std::filesystem::path& p) { return IncludeTrailingDelimiter(FolderText(p)); }

// Creates the given entries below `root`: names ending in "/" are folders, others files.
inline void Make(const std::filesystem::path& root, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (e.ends_with('/')) {
      std::filesystem::create_directories(root / FolderPath(e));
    } else {
      std::filesystem::create_directories((root / FolderPath(e)).parent_path());
      std::ofstream(root / FolderPath(e)) << "x";
    }
  }
}

inline void MakeGameFolder(const std::filesystem::path& root) { Make(root, {"Data/Vorgue.wzl", "Map/", "Wav/"}); }

class FakeGameFolderSystem : public IGameFolderSystem {
 public:
  std::vector<std::string> DriveList() override { return drives; }
  std::optional<std::uint64_t> FreeSpace(const std::string& Root) override {
    auto it = free.find(Root);
    return it == free.end() ? std::nullopt : std::optional(it->second);
  }
  std::string InstalledGamePath() override { return installed; }
  std::vector<std::string> Subfolders(const std::filesystem::path& Folder) override {
    return list ? list(Folder) : platform::SearchableSubfolders(Folder);
  }

  std::vector<std::string> drives;
  std::map<std::string, std::uint64_t> free;
  std::string installed;
  std::function<std::vector<std::string>(const std::filesystem::path&)> list;  // worker thread
};

class FakeDirView : public IDirChooseView {
 public:
  void SetCaption(std::string_view Text) override { caption = Text; }
  void SetSearchStatus(std::string_view Text) override {
    status = Text;
    statuses.emplace_back(Text);
  }
  void SetSearchButtonText(std::string_view Text) override { search_button = Text; }
  void SetButtonsEnabled(bool Enabled) override { buttons_enabled = Enabled; }
  void ShowDirs(const std::vector<std::string>& Dirs, int Selected) override {
    dirs = Dirs;
    selected = Selected;
  }
  bool ShowModal(TfrmDirChoose& Chooser) override {
    ++modal_shown;
    return on_modal ? on_modal(Chooser) : false;
  }
  std::optional<std::string> BrowseForFolder(std::string_view Title) override {
    browse_title = Title;
    return browsed;
  }
  void ShowWarning(std::string_view Caption, std::string_view Text) override { warnings.emplace_back(Caption, Text); }
  void Post(std::function<void()> Task) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(Task));
    posted_cv_.notify_all();
  }

  // Runs the queued tasks on the calling thread; returns how many ran.
  int RunPosted() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return ran;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
      ++ran;
    }
  }
  // Runs posted tasks until `done` holds; false when nothing arrives for a minute (a
  // guard against a hang, not a measure of speed).
  bool RunPostedUntil(const std::function<bool()>& done) {
    while (!done()) {
      {
        std::unique_lock lock(mutex_);
        if (!posted_cv_.wait_for(lock, std::chrono::seconds(60), [this] { return !posted_.empty(); })) return false;
      }
      RunPosted();
    }
    return true;
  }

  std::string caption, status, search_button, browse_title;
  std::vector<std::string> statuses;  // every status shown, in order
  bool buttons_enabled = true;
  std::vector<std::string> dirs;
  int selected = -1;
  int modal_shown = 0;
  std::function<bool(TfrmDirChoose&)> on_modal;
  std::optional<std::string> browsed;
  std::vector<std::pair<std::string, std::string>> warnings;

 private:
  std::mutex mutex_;
  std::condition_variable posted_cv_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace brevlin::testing
