// The game-folder chooser: its look, the deep search running on its worker while the
// form keeps working, the stop button, the refused close during a search, the refused
// choice and the folder prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "form_test_support.h"
#include "game/dir_choose.h"
#include "support/temp_dir.h"
#include "ui/forms/dir_choose_form.h"

namespace brevlin::forms::testing {
namespace {

namespace fs = std::filesystem;

// Drives that are folders of a temporary tree. Listing the folder named `slow` waits
// until the test lets it go, so a search can be caught while it runs.
class FakeDrives : public IGameFolderSystem {
 public:
  explicit FakeDrives(std::vector<std::string> drives) : drives_(std::move(drives)) {}
  std::vector<std::string> DriveList() override { return drives_; }
  std::optional<std::uint64_t> FreeSpace(const std::string&) override { return std::nullopt; }
  std::string InstalledGamePath() override { return {}; }
  std::vector<std::string> Subfolders(const fs::path& folder) override {
    // The search hands folders over with a trailing separator.
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    {
      std::unique_lock lock(mutex_);
      listed_.push_back(name);
      if (name == "slow") released_cv_.wait(lock, [this] { return released_; });
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }
  std::vector<std::string> Listed() {
    std::lock_guard lock(mutex_);
    return listed_;
  }

 private:
  std::vector<std::string> drives_;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::vector<std::string> listed_;
};

class DirChooseFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    for (const char* sub : {"d2/Game1/data", "d2/Game1/Map", "d2/Game1/Wav", "d2/slow/inner", "d1/never"})
      fs::create_directories(tmp / sub);
    tmp.Write("d2/Game1/data/Vorgue.wil", "x");
  }
  // Turns the loop until `done` or a generous guard runs out (the worker is slow on a
  // busy machine; the guard only keeps a broken search from hanging the run).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::string Drive(const char* name) { return (tmp / name).string() + "/"; }

  brevlin::testing::TempDir tmp;
  LauncherState state;
  FakeDrives drives{{Drive("d1"), Drive("d2")}};
  GameFolderContext context{state, tmp / "launcher", drives, nullptr};
};

TEST_F(DirChooseFormTest, LooksRight) {
  DirChooseForm form(loop);
  TfrmDirChoose chooser(form, context);
  chooser.AddDirToList("/home/player/Zenth/", false);
  chooser.AddDirToList("/opt/games/网络游戏/Zenthsaga/", false);
  chooser.SetCaption(dir_choose_text::kCaptionInstall);
  form.Show();
  ExpectGolden(Frame(form), "dir_choose");
}

TEST_F(DirChooseFormTest, DeepSearchRunsBesideTheFormAndStops) {
  DirChooseForm form(loop);
  TfrmDirChoose chooser(form, context);
  form.Attach(chooser);
  form.Show();
  ClickOn(form.search_button());
  EXPECT_EQ(form.search_button().caption(), "停止搜索");
  EXPECT_EQ(form.caption_label().caption(), dir_choose_text::kCaptionSearch);
  for (kit::Button* b : {&form.ok_button(), &form.cancel_button(), &form.choose_button()}) EXPECT_FALSE(b->enabled());
  // The worker sits in the slow folder while the form takes its reports and repaints.
  const std::string slow = Drive("d2") + "slow/";
  ASSERT_TRUE(PumpUntil([&] { return form.search_label().caption() == slow; }))
      << form.search_label().caption() << " vs " << slow;
  ASSERT_TRUE(PumpUntil([&] { return form.dir_list().count() == 1; }));
  EXPECT_EQ(form.dir_list().items()[0], Drive("d2") + "Game1");
  const kit::Image painted = Frame(form);
  EXPECT_NE(painted.ToRgba(), kit::Image(form.width(), form.height()).ToRgba());
  // No way out while it runs.
  host.CloseRequest(Id(form));
  Press(form, kit::Key::kEscape);
  EXPECT_TRUE(form.showing());
  // Stop: the button turns back at once; the search ends before its next folder.
  ClickOn(form.search_button());
  EXPECT_EQ(form.search_button().caption(), "深度搜索...");
  drives.Release();
  ASSERT_TRUE(PumpUntil([&] { return !chooser.InSearch(); }));
  EXPECT_EQ(form.search_label().caption(), "搜索完毕！");
  for (kit::Button* b : {&form.ok_button(), &form.cancel_button(), &form.choose_button()}) EXPECT_TRUE(b->enabled());
  const std::vector<std::string> listed = drives.Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "inner"), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "d1"), 0);
  // Now Cancel closes it.
  ClickOn(form.cancel_button());
  EXPECT_FALSE(form.showing());
  form.Detach();
}

TEST_F(DirChooseFormTest, OkWithoutAChoiceWarnsAndKeepsTheChooserOpen) {
  DirChooseForm form(loop);
  TfrmDirChoose chooser(form, context);
  form.Attach(chooser);
  form.Show();
  Press(form, kit::Key::kEnter);
  EXPECT_EQ(answerer.texts, std::vector<std::string>{std::string(dir_choose_text::kRefusedText)});
  EXPECT_EQ(answerer.captions, std::vector<std::string>{"提示"});
  EXPECT_TRUE(form.showing());
  form.Detach();
}

TEST_F(DirChooseFormTest, TypedFolderIsOfferedAndOkAppliesIt) {
  DirChooseForm form(loop);
  TfrmDirChoose chooser(form, context);
  const fs::path game = tmp / "d2" / "Game1";
  form.Show();
  // The prompt opens modally over the chooser; the typed folder and Enter reach it.
  loop.Post([&] {
    kit::Window* prompt = loop.TopModal();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), "请选择正确的Zenth路径");
    host.Text(Id(*prompt), game.string());
    host.Key(Id(*prompt), kit::Key::kEnter);
  });
  chooser.BtnChooseClick();
  ASSERT_EQ(chooser.Dirs(), std::vector<std::string>{game.string() + "/"});
  EXPECT_EQ(form.dir_list().item_index(), 0);
  host.Key(Id(form), kit::Key::kEnter);
  EXPECT_TRUE(chooser.ShowModal());
  EXPECT_EQ(state.HomePath, game / "");
}

}  // namespace
}  // namespace brevlin::forms::testing
