// The game settings: what the settings file overrides, how it is written, and the quick
// resolution choice of the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/display_modes.h"
#include "game/game_settings_file.h"
#include "game/ini_file.h"
#include "game/screen_size.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Most cases load with these display modes. A stored size such as "1024x768" is taken only when it
// matches one of these texts, so "1111x777" is refused and "1920x1080" would be accepted.
const std::vector<std::string> kModes = {"800x600", "1024x768", "1280x1024", "1920x1080"};

// What the server information left before the file is read: full screen off, 800 × 600.
TGameSettings ServerDefaults() {
  TGameSettings s;
  s.ScreenWidth = 800;
  s.ScreenHeight = 600;
  return s;
}

// One row of the table: the lines put under the [客户端] header, the mode list passed to
// LoadGameSetting, and the settings expected after loading over ServerDefaults().
struct LoadCase {
  const char* name;
  std::string file;  // the section's lines
  std::vector<std::string> modes;
  TGameSettings expected;
};

// The parameter is auto, so this is an abbreviated function template. It applies the lambda to a
// copy of ServerDefaults(), so a row names only the fields the file should change.
TGameSettings With(auto change) {
  TGameSettings s = ServerDefaults();
  change(s);
  return s;
}

TEST(GameSettingsFile, FileValuesOverrideWhatCameBefore) {
  // The integer row shows that 0 turns a flag off and 2 turns 高画质 on, so a flag is read as a
  // number and not compared with 1. The "no number" row shows that "no" and a blank value leave
  // VBlank and Do3D as they were.
  const std::vector<LoadCase> cases = {
      {"full screen flag 1 means full screen", "窗口化=1", kModes, With([](auto& s) { s.FullScreen = true; })},
      {"listed size wins over the server's", "分辨率=1024x768", kModes, With([](auto& s) {
         s.ScreenWidth = 1024;
         s.ScreenHeight = 768;
       })},
      {"size matched without letter case", "分辨率=1280X1024", kModes, With([](auto& s) {
         s.ScreenWidth = 1280;
         s.ScreenHeight = 1024;
       })},
      {"unlisted size ignored", "分辨率=1111x777", kModes, ServerDefaults()},
      {"no display modes: no stored size accepted", "分辨率=1024x768", {}, ServerDefaults()},
      {"empty size ignored", "分辨率=", kModes, ServerDefaults()},
      {"flags read as integers", "垂直同步=0\n3D加速=0\n高画质=2", kModes, With([](auto& s) {
         s.VBlank = false;
         s.Do3D = false;
         s.HighQuality = true;
       })},
      {"a value that is no number keeps the setting", "垂直同步=no\n3D加速= ", kModes, ServerDefaults()},
      {"keys of another section are not ours", "", kModes, ServerDefaults()},
  };
  // Each row gets a fresh temporary folder, so no file from an earlier row can affect the next
  // one.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A second section [其他] follows each row's lines and sets full screen and 1920x1080, which is
    // a listed size. The last row, whose section is empty, shows these keys are never read,
    // because reading them would change both fields.
    std::string text = "[客户端]\n" + c.file + "\n[其他]\n窗口化=1\n分辨率=1920x1080\n";
    // Loading starts from the same base that With() uses, so a mismatch shows exactly which field
    // the file changed.
    TGameSettings s = ServerDefaults();
    LoadGameSetting(s, dir.Write("t.ini", text), c.modes);
    EXPECT_EQ(s, c.expected);
  }
}

TEST(GameSettingsFile, MissingFileKeepsEverything) {
  TempDir dir;
  TGameSettings s = ServerDefaults();
  s.FullScreen = true;
  TGameSettings before = s;
  // The path does not exist, so every field stays as it was, including a FullScreen already set to
  // true. A missing file does not reset anything to defaults.
  LoadGameSetting(s, dir / "none.ini", kModes);
  EXPECT_EQ(s, before);
}

TEST(GameSettingsFile, SaveWritesTheFiveKeysInOrderAndReadsBack) {
  TempDir dir;
  TGameSettings s;
  s.FullScreen = true;
  s.VBlank = false;
  s.Do3D = true;
  s.HighQuality = true;
  s.ScreenWidth = 1280;
  s.ScreenHeight = 1024;
  // The expected text shows CRLF line ends, the five keys in a fixed order, flags as 1 or 0, and
  // the size as width, lowercase x, height.
  SaveGameSetting(s, dir / "t.ini");
  EXPECT_EQ(ReadFile(dir / "t.ini"),
            "[客户端]\r\n分辨率=1280x1024\r\n窗口化=1\r\n垂直同步=0\r\n3D加速=1\r\n高画质=1\r\n");

  // Reading the file back over 800x600 windowed must restore every field. This works because
  // 1280x1024 is one of kModes.
  TGameSettings back = ServerDefaults();
  LoadGameSetting(back, dir / "t.ini", kModes);
  EXPECT_EQ(back, s);
}

TEST(GameSettingsFile, SaveKeepsOtherSectionsAndKeys) {
  TempDir dir;
  // The file holds a key before any section, another whole section, and an unknown key 音量 inside
  // [客户端], all of which must survive the save.
  auto file = dir.Write("t.ini", "top=1\n[窗口]\nLeft=10\n[客户端]\n音量=5\n窗口化=1\n");
  // Default-built settings are saved. The reads below show they store 窗口化 as 0 and the size as
  // 1024x768, and the 0 overwrites the file's earlier 窗口化=1.
  SaveGameSetting(TGameSettings{}, file);
  IniFile ini;
  ASSERT_TRUE(ini.Load(file));
  // The key without a section stays at the top, followed by a blank line, and the whole file is
  // rewritten with CRLF line ends.
  EXPECT_TRUE(ReadFile(file).starts_with("top=1\r\n\r\n[窗口]\r\n")) << ReadFile(file);  // no header of its own
  EXPECT_EQ(ini.Read("窗口", "Left"), "10");
  EXPECT_EQ(ini.Read("客户端", "音量"), "5");
  EXPECT_EQ(ini.Read("客户端", "窗口化"), "0");
  EXPECT_EQ(ini.Read("客户端", "分辨率"), "1024x768");
}

// The file sits in a folder every local user can write to: a link placed at its name
// must not make the launcher write through it into another file.
TEST(GameSettingsFile, SaveReplacesALinkInsteadOfWritingThroughIt) {
#ifdef _WIN32
  GTEST_SKIP() << "links need a privilege on Windows";
#endif
  TempDir dir;
  auto victim = dir.Write("victim.txt", "keep me");
  // t.ini is made a symbolic link to victim.txt before the save.
  std::filesystem::create_symlink(victim, dir / "t.ini");
  SaveGameSetting(TGameSettings{}, dir / "t.ini");
  // The save must leave the link's target untouched and put a regular file holding the new
  // settings where the link was. The two directory entries counted below are victim.txt and t.ini.
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "t.ini"));
  EXPECT_NE(ReadFile(dir / "t.ini").find("分辨率=1024x768"), std::string::npos);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(GameSettingsFile, EachTitleHasItsOwnFile) {
  TempDir dir;
  // The expected name is the folder, the platform's preferred separator, the title and ".ini".
  // Titles in Chinese characters are used as they are.
  auto a = GetSettingFileName(dir.path(), "甲服");
  auto b = GetSettingFileName(dir.path(), "乙服");
  EXPECT_EQ(a.string(), dir.path().string() + std::string(1, std::filesystem::path::preferred_separator) + "甲服.ini");
  TGameSettings full;
  full.FullScreen = true;
  // Different settings are saved under each title and then both files are read, so neither save
  // may touch the other title's file.
  SaveGameSetting(full, a);
  SaveGameSetting(TGameSettings{}, b);
  TGameSettings read_a, read_b;
  LoadGameSetting(read_a, a, kModes);
  LoadGameSetting(read_b, b, kModes);
  EXPECT_TRUE(read_a.FullScreen);
  EXPECT_FALSE(read_b.FullScreen);
}

TEST(GameSettingsFile, TempFolderEndingInASeparatorKeepsTheDoubledOne) {
#ifdef _WIN32
  // The folder already ends in a separator, yet one more is joined, so the path holds two in a
  // row. The path is not normalised.
  EXPECT_EQ(GetSettingFileName("C:\\Temp\\", "Zenth").string(), "C:\\Temp\\\\Zenth.ini");
#else
  EXPECT_EQ(GetSettingFileName("/tmp/", "Zenth").string(), "/tmp//Zenth.ini");
#endif
}

// The quick list changes the size for the next client only; a restart brings back the
// stored one.
TEST(QuickResolution, ChoiceIsUsedButNotStored) {
  TempDir dir;
  auto file = dir / "t.ini";
  TGameSettings s;
  SaveGameSetting(s, file);  // 1024x768 stored
  // The quick list gives the size as width, asterisk, height, unlike the x used in the file. It
  // changes only the in-memory settings.
  FPLOnChange(s, "1280*800");
  EXPECT_EQ(std::pair(s.ScreenWidth, s.ScreenHeight), std::pair(1280, 800));
  TGameSettings restarted;
  // Starting from 800x600 means that reading 1024x768 proves the size came from the file and not
  // from a default.
  restarted.ScreenWidth = 800;
  restarted.ScreenHeight = 600;
  LoadGameSetting(restarted, file, kModes);
  EXPECT_EQ(std::pair(restarted.ScreenWidth, restarted.ScreenHeight), std::pair(1024, 768));
}

TEST(QuickResolution, TextThatIsNoSizeChangesNothing) {
  // Each text either lacks a part, has a part that is not a number, has a negative or zero
  // dimension, or uses x instead of *. The settings must stay default-built.
  for (const char* text : {"", "1280", "*800", "1280*", "a*b", "-1*5", "0*600", "1280x800"}) {
    SCOPED_TRACE(text);
    TGameSettings s;
    FPLOnChange(s, text);
    EXPECT_EQ(s, TGameSettings{});
  }
  TGameSettings s;
  FPLOnChange(s, "1920*1080*60");  // the first two parts count
  EXPECT_EQ(std::pair(s.ScreenWidth, s.ScreenHeight), std::pair(1920, 1080));
}

TEST(DisplayModes, WiderThan640EachSizeOnceSmallestFirst) {
  // The list has 1024x768 twice at different depths and rates, plus 640x480 and 320x200, in no
  // particular order.
  std::vector<kit::DisplayMode> modes = {{1920, 1080, 32, 60}, {640, 480, 32, 60}, {1024, 768, 16, 60},
                                         {1024, 768, 32, 75},  {800, 600, 32, 60}, {1024, 600, 32, 60},
                                         {320, 200, 8, 60}};
  // 640x480 and 320x200 are dropped and the two 1024x768 entries become one. The four sizes that
  // remain come out as in the test name, smallest first.
  EXPECT_EQ(DisplayModeTexts(modes), (std::vector<std::string>{"800x600", "1024x600", "1024x768", "1920x1080"}));
  // A width of exactly 640 is excluded, so a list holding only 640x480 gives nothing.
  EXPECT_TRUE(DisplayModeTexts({{640, 480, 32, 60}}).empty());
}

TEST(DisplayModes, WithoutABackendAFixedListOfCommonSizes) {
  // With a null backend a fixed list is returned. It starts at 800x600 and contains 1024x768.
  std::vector<std::string> modes = GetDisplayModes(nullptr);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front(), "800x600");
  EXPECT_NE(std::find(modes.begin(), modes.end(), "1024x768"), modes.end());
}

}  // namespace
}  // namespace brevlin
