// The deep search: which folders it enters, in which order, and that it stops on request
// without holding up the chooser's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/deep_search.h"
#include "game/dir_choose.h"
#include "game/folder_text.h"
#include "game_folder_fakes.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using namespace dir_choose_text;
using testing::FakeDirView;
using testing::FakeGameFolderSystem;
using testing::Folder;
using testing::MakeGameFolder;
using testing::TempDir;

// A one-shot gate a worker waits at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

struct SearchFixture {
  TempDir dir;
  LauncherState state;
  FakeGameFolderSystem system;
  FakeDirView view;
  GameFolderContext context{state, dir.Write("bin/brevlin", "launcher"), system, nullptr};
};

#ifndef _WIN32
// Two drives holding game folders in plain, hidden, excluded, closed and linked places.
TEST(DeepSearch, SecondDriveFirstAndOnlyPlainFolders) {
  SearchFixture f;
  const fs::path c = f.dir / "c", d = f.dir / "d";
  MakeGameFolder(c / "games/A");
  MakeGameFolder(d / "x/B");
  MakeGameFolder(d / "x/B/nested/C");  // a game folder inside a game folder is found too
  MakeGameFolder(d / ".hidden/H");
  MakeGameFolder(d / "Windows/W");
  MakeGameFolder(d / "Users/U");
  MakeGameFolder(d / "closed/N");
  MakeGameFolder(d / "readonly/R");
  fs::create_directory_symlink(c / "games", d / "link");
  fs::permissions(d / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(d / "closed", fs::perms::none);
  f.system.drives = {Folder(c), Folder(d)};

  {
    TfrmDirChoose chooser(f.view, f.context);
    chooser.AddDirToList("/stale/", true);
    chooser.BtnSearchClick();
    ASSERT_TRUE(f.view.RunPostedUntil([&] { return !chooser.InSearch(); }));
    EXPECT_EQ(chooser.Dirs(), (std::vector<std::string>{FolderText(d / "x/B"), FolderText(d / "x/B/nested/C"),
                                                        FolderText(c / "games/A")}));
    EXPECT_EQ(chooser.Selected(), 2);
  }
  EXPECT_EQ(f.view.status, kSearchDone);
  EXPECT_EQ(f.view.search_button, kSearchButton);
  EXPECT_TRUE(f.view.buttons_enabled);
  // Progress shows each folder entered on the second drive (none hidden, closed or
  // linked), nothing of the first.
  std::vector<std::string> expected = {std::string(kSearching), Folder(d)};
  for (const char* sub : {"x", "x/B", "x/B/Data", "x/B/Map", "x/B/Wav", "x/B/nested", "x/B/nested/C",
                          "x/B/nested/C/Data", "x/B/nested/C/Map", "x/B/nested/C/Wav"})
    expected.push_back(Folder(d / sub));
  expected.emplace_back(kSearchDone);
  auto searching = std::find(f.view.statuses.begin(), f.view.statuses.end(), kSearching);
  EXPECT_EQ(std::vector<std::string>(searching, f.view.statuses.end()), expected);

  fs::permissions(d / "closed", fs::perms::owner_all);
  fs::permissions(d / "readonly", fs::perms::owner_all);
}
#endif

TEST(DeepSearch, CandidatesAreOfferedBeforeTheSearchRuns) {
  SearchFixture f;
  MakeGameFolder(f.dir / "c/Zenth");
  f.system.drives = {Folder(f.dir / "c")};
  Gate gate;
  f.system.list = [&](const fs::path&) {
    gate.Wait();
    return std::vector<std::string>{};
  };
  TfrmDirChoose chooser(f.view, f.context);
  chooser.BtnSearchClick();
  EXPECT_EQ(chooser.Dirs(), std::vector<std::string>{Folder(f.dir / "c/Zenth")});
  EXPECT_EQ(f.view.caption, kCaptionSearch);
  gate.Open();
  ASSERT_TRUE(f.view.RunPostedUntil([&] { return !chooser.InSearch(); }));
}

// The search runs on a worker: the click returns at once, the chooser refuses to close,
// and a second click stops it.
TEST(DeepSearch, ChooserStaysResponsiveAndStopsOnRequest) {
  SearchFixture f;
  f.system.drives = {Folder(f.dir / "c"), Folder(f.dir / "d")};
  Gate gate;
  std::atomic<int> listed{0};
  f.system.list = [&](const fs::path&) {
    gate.Wait();
    ++listed;
    return std::vector<std::string>{"a", "b", "c"};  // an endless tree
  };
  TfrmDirChoose chooser(f.view, f.context);
  chooser.BtnSearchClick();  // would never return if the search ran here
  EXPECT_TRUE(chooser.InSearch());
  EXPECT_FALSE(f.view.buttons_enabled);
  EXPECT_EQ(f.view.search_button, kStopButton);
  EXPECT_FALSE(chooser.FormCloseQuery(true));
  EXPECT_FALSE(chooser.FormCloseQuery(false));

  gate.Open();
  ASSERT_TRUE(f.view.RunPostedUntil([&] { return listed.load() > 20; }));
  chooser.BtnSearchClick();
  EXPECT_EQ(f.view.search_button, kSearchButton);
  ASSERT_TRUE(f.view.RunPostedUntil([&] { return !chooser.InSearch(); }));
  EXPECT_EQ(f.view.status, kSearchDone);
  EXPECT_TRUE(f.view.buttons_enabled);
  EXPECT_TRUE(chooser.FormCloseQuery(true));
}

TEST(DeepSearch, StopFromAnotherThreadWhileItRuns) {
  std::mutex mutex;
  std::condition_variable cv;
  int listed = 0;
  bool done = false;
  DeepSearch search([&](const fs::path&) {
    std::lock_guard lock(mutex);
    ++listed;
    cv.notify_all();
    return std::vector<std::string>{"a", "b", "c", "d"};
  });
  DeepSearch::Handlers events;
  events.OnDone = [&] {
    std::lock_guard lock(mutex);
    done = true;
    cv.notify_all();
  };
  search.Start({"/nonexistent-drive-1/", "/nonexistent-drive-2/"}, events);
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return listed >= 50; });
  }
  std::thread stopper([&] { search.RequestStop(); });
  stopper.join();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; }));
  const int at_done = listed;
  lock.unlock();
  search.StopAndWait();
  EXPECT_EQ(listed, at_done);  // nothing was listed after the search reported its end
}

// Closing the chooser while its search runs: the worker is stopped and waited for, and
// what it posted meanwhile does nothing.
TEST(DeepSearch, ChooserGoneBeforeItsSearchEnds) {
  SearchFixture f;
  MakeGameFolder(f.dir / "c/x/G");
  f.system.drives = {Folder(f.dir / "c")};
  std::atomic<int> listed{0};
  f.system.list = [&](const fs::path& folder) {
    ++listed;
    return platform::SearchableSubfolders(folder);
  };
  {
    TfrmDirChoose chooser(f.view, f.context);
    chooser.BtnSearchClick();
  }
  f.view.dirs.clear();
  f.view.RunPosted();
  EXPECT_TRUE(f.view.dirs.empty());
}

}  // namespace
}  // namespace brevlin
