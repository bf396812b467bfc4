// The desktop link: an XDG desktop entry made once, never over an existing one, with a
// target whose name no shell or field code can reinterpret.
#include <gtest/gtest.h>

#include "game/desktop_shortcut.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using platform::TDesktopLinkResult;

// The title becomes the file name and both the Name and Comment values, and a non-ASCII title
// passes through unchanged; Path is the target's parent folder and Icon is the target itself.
TEST(DesktopShortcut, AnEntryIsMadeOnceAndAnExistingOneIsLeftAlone) {
  TempDir desktop;
  EXPECT_EQ(CreateDesktopShortcut("/games/zenth/brevlin", "龙城", desktop.path()), TDesktopLinkResult::dlCreated);
  EXPECT_EQ(ReadFile(desktop / "龙城.desktop"),
            "[Desktop Entry]\nType=Application\nName=龙城\nComment=龙城\nExec=\"/games/zenth/brevlin\"\n"
            "Path=/games/zenth\nIcon=/games/zenth/brevlin\nTerminal=false\n");
  // The entry must carry the owner's execute bit, checked by masking its permissions with
  // owner_exec.
  EXPECT_NE(std::filesystem::status(desktop / "龙城.desktop").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);

  // An entry of the same name, pointing elsewhere, stays as the player left it.
  desktop.Write("Other.desktop", "[Desktop Entry]\nExec=/elsewhere\n");
  // The file is also compared byte for byte afterwards, which shows that dlExisted left the
  // existing entry unwritten.
  EXPECT_EQ(CreateDesktopShortcut("/games/zenth/brevlin", "Other", desktop.path()), TDesktopLinkResult::dlExisted);
  EXPECT_EQ(ReadFile(desktop / "Other.desktop"), "[Desktop Entry]\nExec=/elsewhere\n");
  // Even a dangling link of that name counts as there.
  std::filesystem::create_symlink(desktop / "gone", desktop / "Dangling.desktop");
  // A dangling symlink still occupies the name, so it counts as an existing entry.
  EXPECT_EQ(CreateDesktopShortcut("/x/brevlin", "Dangling", desktop.path()), TDesktopLinkResult::dlExisted);
  // "gone" still being absent shows that the creation did not follow the link and write through
  // it.
  EXPECT_FALSE(std::filesystem::exists(desktop / "gone"));

  // Listing the whole folder afterwards catches any stray temporary or extra file; sorting makes
  // the comparison independent of directory order.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(desktop.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Dangling.desktop", "Other.desktop", "龙城.desktop"}));
}

TEST(DesktopShortcut, TargetsAndTitlesAreQuotedForTheEntry) {
  struct Case {
    std::filesystem::path target;
    std::string title;
    std::string file, exec, name;
  };
  // Exec values are C++ literals: inside the quoted Exec argument, $, backquote, double quote and
  // backslash each gain a backslash, and the entry's string escaping then doubles every backslash,
  // so "\\\\$" in source is two backslashes then $ in the file. A "%" becomes "%%" so it is not
  // read as a field code, a newline in the title is written as "\n" in Name, and a slash becomes
  // "_" in the file name only.
  const Case cases[] = {
      {"/home/p/my games/brevlin", "A B", "A B.desktop", "Exec=\"/home/p/my games/brevlin\"", "Name=A B"},
      {"/g/$HOME`id`\"x/brevlin", "t", "t.desktop", "Exec=\"/g/\\\\$HOME\\\\`id\\\\`\\\\\"x/brevlin\"", "Name=t"},
      {"/g/100%/brevlin", "50%", "50%.desktop", "Exec=\"/g/100%%/brevlin\"", "Name=50%"},
      {"/g/a\\b/brevlin", "x\ny=1", "x\ny=1.desktop", "Exec=\"/g/a\\\\\\\\b/brevlin\"", "Name=x\\ny=1"},
      {"/g/brevlin", "a/b", "a_b.desktop", "Exec=\"/g/brevlin\"", "Name=a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir desktop;
    ASSERT_EQ(CreateDesktopShortcut(c.target, c.title, desktop.path()), TDesktopLinkResult::dlCreated);
    const std::string entry = ReadFile(desktop / c.file);
    // Searching with a newline on both sides makes the key match a whole line rather than the
    // start of a longer value; the entry is printed on failure.
    EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\n" + c.name + "\n"), std::string::npos) << entry;
  }
}

TEST(DesktopShortcut, NoDesktopFolderMeansNoLink) {
  TempDir dir;
  // Both a missing Desktop folder and an empty path give dlFailed, and the folder is not created
  // to make room for the entry.
  EXPECT_EQ(CreateDesktopShortcut("/x/brevlin", "T", dir / "Desktop"), TDesktopLinkResult::dlFailed);
  EXPECT_EQ(CreateDesktopShortcut("/x/brevlin", "T", ""), TDesktopLinkResult::dlFailed);
  EXPECT_FALSE(std::filesystem::exists(dir / "Desktop"));
}

}  // namespace
}  // namespace brevlin
