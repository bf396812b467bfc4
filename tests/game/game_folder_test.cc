// Recognising a game folder, the folders offered before the player is asked, and what
// choosing one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/folder_text.h"
#include "game/game_folder.h"
#include "game/game_home.h"
#include "game_folder_fakes.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using namespace dir_choose_text;
using testing::FakeDirView;
using testing::FakeGameFolderSystem;
using testing::Folder;
using testing::Make;
using testing::MakeGameFolder;
using testing::ReadFile;
using testing::TempDir;

// A folder counts when Data holds Vorgue.wzl or Vorgue.wil as a file and Map and Wav are folders,
// matched regardless of letter case; any entry of the wrong kind fails.
TEST(GameFolder, Recognition) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    bool game;
  };
  const std::vector<Case> cases = {
      {"wzl image", {"Data/Vorgue.wzl", "Map/", "Wav/"}, true},
      {"wil image", {"Data/Vorgue.wil", "Map/", "Wav/"}, true},
      {"names in another letter case", {"data/VORGUE.WZL", "map/", "WAV/"}, true},
      {"no Wav", {"Data/Vorgue.wzl", "Map/"}, false},
      {"no Map", {"Data/Vorgue.wil", "Wav/"}, false},
      {"no image file", {"Data/Other.wzl", "Map/", "Wav/"}, false},
      {"image is a folder", {"Data/Vorgue.wzl/", "Map/", "Wav/"}, false},
      {"Map is a file", {"Data/Vorgue.wzl", "Map", "Wav/"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Make(dir.path(), c.entries);
    EXPECT_EQ(IsGameFolder(dir.path()), c.game);
  }
  // A path that does not exist is reported as no game folder rather than as an error.
  EXPECT_FALSE(IsGameFolder(TempDir().path() / "missing"));
}

TEST(GameFolder, CandidatesInOrderDrivesFromLastToFirst) {
  TempDir dir;
  // Folder() gives the chooser's text with a trailing delimiter, so drives[i] + "Zenth/" builds
  // the expected strings directly.
  std::vector<std::string> drives = {Folder(dir / "c"), Folder(dir / "d"), Folder(dir / "e")};
  for (const char* game : {"c/Zenth", "e/Zenth", "d/网络游戏/Zenthsaga", "c/Program Files/Norvik游戏/Zenthsaga"})
    MakeGameFolder(dir.path() / FolderPath(game));
  // Near misses: a Zenthsaga folder holding only Map, and a Zenthsaga that is a plain file.
  Make(dir.path(), {"d/Zenthsaga/Map/", "e/Zenthsaga"});  // not game folders
  // Each known subpath is tried in a fixed order, and for each one the drives are walked from e
  // down to c: the 网络游戏/Zenthsaga path exists only on d, the Program Files path only on c, and
  // Zenth on e then c.
  EXPECT_EQ(CandidateGameFolders(drives), (std::vector<std::string>{
                                              drives[1] + "网络游戏/Zenthsaga/",
                                              drives[0] + "Program Files/Norvik游戏/Zenthsaga/",
                                              drives[2] + "Zenth/",
                                              drives[0] + "Zenth/",
                                          }));
}

TEST(GameFolder, SuggestionIsTheDriveWithMostFreeSpaceLaterOnATie) {
  struct Case {
    const char* name;
    std::map<std::string, std::uint64_t> free;
    std::string expected;
  };
  const std::vector<std::string> drives = {"/", "/media/a/", "/home/u/"};
  const std::vector<Case> cases = {
      {"largest wins", {{"/", 50}, {"/media/a/", 900}, {"/home/u/", 100}}, "/media/a/Zenth/"},
      {"tie goes to the later drive", {{"/", 900}, {"/media/a/", 900}, {"/home/u/", 900}}, "/home/u/Zenth/"},
      {"no free space is no suggestion", {{"/", 0}}, ""},
      {"no drive answers", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mirrors FakeGameFolderSystem::FreeSpace: a root with no entry answers nullopt.
    auto free = [&](const std::string& root) {
      auto it = c.free.find(root);
      return it == c.free.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(SuggestedFolder(drives, free, "Zenth"), c.expected);
  }
}

TEST(CopyLauncher, ReplacesAnOlderCopyButNeverTheLauncherItself) {
  TempDir dir;
  auto launcher = dir.Write("a/brevlin", "new launcher");
  auto old_copy = dir.Write("b/brevlin", "old launcher");
  // An older copy already at the target is replaced.
  EXPECT_TRUE(CopyLauncherTo(launcher, old_copy));
  EXPECT_EQ(ReadFile(old_copy), "new launcher");

  // The same file, named identically or through "." or "..", must be refused: replacing removes
  // the target first, which here would delete the source.
  EXPECT_FALSE(CopyLauncherTo(launcher, launcher));
  // The same file named another way: removing the "old copy" would delete the launcher.
  EXPECT_FALSE(CopyLauncherTo(launcher, dir / "a/./brevlin"));
  EXPECT_FALSE(CopyLauncherTo(launcher, dir / "b/../a/brevlin"));
  // The launcher's content is intact, so none of the refused calls removed it.
  EXPECT_EQ(ReadFile(launcher), "new launcher");

  fs::create_directories(dir / "c/brevlin/locked");  // a target that cannot be removed
  // A non-empty folder at the target cannot be removed, and the copy reports false rather than
  // throwing.
  EXPECT_FALSE(CopyLauncherTo(launcher, dir / "c/brevlin"));
}

// The pieces a chooser works on, around a launcher file in its own folder.
struct ChooserFixture {
  TempDir dir;
  LauncherState state;
  FakeGameFolderSystem system;
  FakeDirView view;
  std::vector<std::pair<TMessageType, std::string>> prints;
  // Members are constructed in declaration order, so dir, state and system exist before context
  // refers to them; the launcher is written at bin/brevlin, and the print callback collects into
  // prints through this.
  GameFolderContext context{state, dir.Write("bin/brevlin", "launcher"), system,
                            [this](TMessageType t, std::string_view m) { prints.emplace_back(t, m); }};
};

TEST(CheckGameHome, LauncherInAGameFolderNeedsNoChooser) {
  // The second shape, with only data/ and Map/, is not a game folder by IsGameFolder, yet
  // CheckGameHome still accepts it as the launcher's home.
  for (std::vector<std::string> entries :
       {std::vector<std::string>{"Data/Vorgue.wzl", "Map/", "Wav/"}, std::vector<std::string>{"data/", "Map/"}}) {
    ChooserFixture f;
    Make(f.dir / "bin", entries);
    EXPECT_TRUE(CheckGameHome(f.context, f.view, "Zenth"));
    EXPECT_EQ(f.view.modal_shown, 0);
    // Both sides go through the chooser's text form, so different spellings of the same path
    // compare equal.
    EXPECT_EQ(FolderText(f.state.HomePath), Folder(f.dir / "bin"));
    EXPECT_FALSE(f.state.NeedRelaunch);
  }
}

TEST(CheckGameHome, FreshMachineOffersTheSuggestionAndOKInstallsThere) {
  ChooserFixture f;
  f.system.drives = {Folder(f.dir / "c"), Folder(f.dir / "d")};
  f.system.free = {{f.system.drives[0], 10}, {f.system.drives[1], 20}};
  // Drive d has 20 free against 10 on c, so the suggestion is d + "Zenth/".
  const std::string suggested = f.system.drives[1] + "Zenth/";
  // Runs while the chooser is shown modal: it checks the form, then answers as OK would by calling
  // FormCloseQuery(false) and returning its result.
  f.view.on_modal = [&](TfrmDirChoose& chooser) {
    EXPECT_EQ(f.view.caption, kCaptionInstall);
    EXPECT_EQ(f.view.dirs, std::vector<std::string>{suggested});
    EXPECT_EQ(f.view.selected, 0);
    return chooser.FormCloseQuery(false);
  };
  EXPECT_TRUE(CheckGameHome(f.context, f.view, "Zenth"));
  EXPECT_EQ(FolderText(f.state.HomePath), suggested);
  // OK on a fresh folder creates the data, Map and Wav base folders and copies the launcher there;
  // NeedRelaunch is set so that the copy is run from the new home.
  for (const char* sub : {"data", "Map", "Wav"}) EXPECT_TRUE(fs::is_directory(FolderPath(suggested + sub))) << sub;
  EXPECT_EQ(ReadFile(FolderPath(suggested + "brevlin")), "launcher");
  EXPECT_TRUE(f.state.NeedRelaunch);
}

TEST(CheckGameHome, InstallerFolderAndACandidateTheCandidateIsSelected) {
  ChooserFixture g;
  g.system.drives = {Folder(g.dir / "c")};
  g.system.free = {{g.system.drives[0], 10}};
  g.system.installed = Folder(g.dir / "installed");
  MakeGameFolder(g.dir / "c/Zenthsaga");
  g.view.on_modal = [&](TfrmDirChoose&) {
    // The list holds the suggestion, then the installer's folder, then the found candidate; index
    // 2 is selected because the candidate is the only real game folder.
    EXPECT_EQ(g.view.dirs, (std::vector<std::string>{g.system.drives[0] + "Zenth/", g.system.installed,
                                                     g.system.drives[0] + "Zenthsaga/"}));
    EXPECT_EQ(g.view.selected, 2);
    return false;
  };
  // Returning false from the modal stands for Cancel, so CheckGameHome fails.
  EXPECT_FALSE(CheckGameHome(g.context, g.view, "Zenth"));
}

TEST(DirChoose, AddDirToList) {
  ChooserFixture f;
  TfrmDirChoose chooser(f.view, f.context);
  // An empty text is ignored even with Select set.
  chooser.AddDirToList("", true);
  EXPECT_TRUE(chooser.Dirs().empty());
  chooser.AddDirToList("/a/", false);
  chooser.AddDirToList("/b/", false);
  EXPECT_EQ(chooser.Selected(), 1);  // new entries are selected whatever Select says
  chooser.AddDirToList("/A/", false);
  EXPECT_EQ(chooser.Selected(), 1);  // listed already (letter case ignored), not selected
  // With Select set, an entry already listed under another letter case is selected again without
  // being added.
  chooser.AddDirToList("/A/", true);
  EXPECT_EQ(chooser.Selected(), 0);
  EXPECT_EQ(chooser.Dirs(), (std::vector<std::string>{"/a/", "/b/"}));
  // Every change is pushed to the view as well.
  EXPECT_EQ(f.view.dirs, chooser.Dirs());
  EXPECT_EQ(f.view.selected, 0);
}

TEST(DirChoose, BrowsedFolderIsOfferedWithASeparatorAndSelected) {
  ChooserFixture f;
  TfrmDirChoose chooser(f.view, f.context);
  chooser.AddDirToList("/a/", false);
  chooser.AddDirToList("/b/", false);
  // The browse answer lacks a separator, yet it matches the listed "/a/", so the list stays at two
  // entries and index 0 is selected.
  f.view.browsed = "/a";
  chooser.BtnChooseClick();
  EXPECT_EQ(f.view.browse_title, kBrowseTitle);
  EXPECT_EQ(chooser.Dirs().size(), 2u);
  EXPECT_EQ(chooser.Selected(), 0);
  // A cancelled browse (nullopt) leaves the list and the selection as they were.
  f.view.browsed.reset();
  chooser.BtnChooseClick();
  EXPECT_EQ(chooser.Selected(), 0);
}

TEST(DirChoose, RefusedChoiceIsReportedAndKeepsTheChooserOpen) {
  ChooserFixture f;
  // A plain file, so that no folder can be created below it.
  f.dir.Write("file", "");
  struct Case {
    const char* name;
    std::vector<std::string> dirs;
    int select;
  };
  const std::vector<Case> cases = {
      {"nothing selected", {}, -1},
      {"below a file: the base folders cannot be made", {Folder(f.dir / "file/game")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.prints.clear();
    f.view.warnings.clear();
    TfrmDirChoose chooser(f.view, f.context);
    for (const std::string& d : c.dirs) chooser.AddDirToList(d, true);
    // Index -1 means nothing is selected.
    chooser.SelectIndex(c.select);
    EXPECT_FALSE(chooser.FormCloseQuery(false));
    // A refusal prints exactly one error and shows exactly one warning whose text starts with the
    // fixed message.
    EXPECT_EQ(f.prints, (std::vector<std::pair<TMessageType, std::string>>{{mtError, std::string(kRefusedStatus)}}));
    ASSERT_EQ(f.view.warnings.size(), 1u);
    EXPECT_EQ(f.view.warnings[0].first, kRefusedCaption);
    EXPECT_TRUE(f.view.warnings[0].second.starts_with("\u3000\u3000选择目录不是有效的Zenth根目录，请选择列表中\r\n"));
    EXPECT_TRUE(chooser.FormCloseQuery(true));  // Cancel always closes
    // The refused choice did not set HomePath.
    EXPECT_TRUE(f.state.HomePath.empty());
  }
}

TEST(DirChoose, ChoiceThatCannotTakeTheCopyStillSetsTheFolderWithoutARestart) {
  ChooserFixture f;
  // A non-empty folder named brevlin blocks the launcher copy.
  fs::create_directories(f.dir / "game/brevlin/in-use");  // the copy cannot replace this
  TfrmDirChoose chooser(f.view, f.context);
  chooser.AddDirToList(FolderText(f.dir / "game"), true);  // without a separator
  // The copy fails, yet the choice is accepted: the home is set, and no restart is asked for
  // because no copy is there to run.
  EXPECT_TRUE(chooser.ValidateChoice());
  EXPECT_EQ(FolderText(f.state.HomePath), Folder(f.dir / "game"));
  EXPECT_FALSE(f.state.NeedRelaunch);
}

TEST(DirChoose, LauncherFolderWithDataAndMapNeedsNoRestart) {
  ChooserFixture f;
  Make(f.dir / "bin", {"data/", "Map/"});
  TfrmDirChoose chooser(f.view, f.context);
  // The launcher's own folder holds data/ and Map/, so the copy into game is still made but no
  // restart is needed.
  chooser.AddDirToList(Folder(f.dir / "game"), true);
  EXPECT_TRUE(chooser.ValidateChoice());
  EXPECT_EQ(ReadFile(f.dir / "game/brevlin"), "launcher");
  EXPECT_FALSE(f.state.NeedRelaunch);
}

TEST(ReChooseGameFolder, RestartsFromTheFolderInUseAfterwards) {
  struct Case {
    const char* name;
    bool choose_other;
    bool throws;
  };
  // Cancel, OK on another folder, and an exception thrown from the form must each end in exactly
  // one restart call.
  for (const Case& c :
       {Case{"cancel", false, false}, Case{"other folder", true, false}, Case{"error in the chooser", false, true}}) {
    SCOPED_TRACE(c.name);
    ChooserFixture f;
    f.state.HomePath = FolderPath(Folder(f.dir / "bin"));
    f.view.on_modal = [&](TfrmDirChoose& chooser) -> bool {
      EXPECT_EQ(f.view.caption, kCaptionCurrent);
      EXPECT_EQ(f.view.dirs, std::vector<std::string>{Folder(f.dir / "bin")});
      if (c.throws) throw std::runtime_error("form failed");
      if (!c.choose_other) return false;
      chooser.AddDirToList(Folder(f.dir / "other"), true);
      return chooser.FormCloseQuery(false);
    };
    std::vector<std::pair<fs::path, fs::path>> restarts;
    ReChooseGameFolder(f.context, f.view, [&](const fs::path& o, const fs::path& n) { restarts.emplace_back(o, n); });
    // Cancel and the error restart from the copy in the folder already in use (bin); choosing
    // another folder restarts from other/brevlin.
    fs::path expected_new = c.choose_other ? f.dir / "other" / "brevlin" : f.dir / "bin" / "brevlin";
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].first, f.context.Launcher);
    // weakly_canonical lets paths that differ only by a trailing separator or "." compare equal.
    EXPECT_EQ(fs::weakly_canonical(restarts[0].second), fs::weakly_canonical(expected_new));
    // The original launcher still exists after the restart call.
    EXPECT_TRUE(fs::exists(f.context.Launcher));
  }
}

}  // namespace
}  // namespace brevlin
