// Names from update lists, archives and embedded records: what may become a path below
// the game folder, and how it is spelt once accepted.
#include "base/relative_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(RelativePath, RefusesEveryWayOut) {
  struct Case {
    std::string name;
    std::string fault;
  };
  const Case cases[] = {
      {"", "empty name"},
      {"/etc/passwd", "absolute path"},
      {"\\Windows\\win.ini", "absolute path"},
      {"\\\\server\\share\\x.dll", "absolute path"},
      {"\\\\?\\C:\\x.dll", "absolute path"},
      {"C:\\Windows\\x.dll", "drive letter"},
      {"c:x.dll", "drive letter"},
      {"..", "\"..\" segment"},
      {"../x.dll", "\"..\" segment"},
      {"Data\\..\\..\\x.dll", "\"..\" segment"},
      {"Data/sub/..", "\"..\" segment"},
      {"Data/.../x", "segment of dots and spaces"},
      {"Data/.. /x", "segment of dots and spaces"},
      {"Data/. ./x", "segment of dots and spaces"},
      {"a\nb", "control character"},
      {"a\rb", "control character"},
      {"a\tb", "control character"},
      {"a\x7F", "control character"},
      {"ok\0/../x"s, "control character"},
      {".", "names no file"},
      {"./.\\", "names no file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativePathFault(c.name), c.fault) << c.name;
    EXPECT_THROW(CheckedRelativePath(c.name), UnsafePathError) << c.name;
    EXPECT_THROW(JoinBelow("/game", c.name), UnsafePathError) << c.name;
  }
}

TEST(RelativePath, AcceptsBothSeparatorsAndSpellsTheSystemsOwn) {
  struct Case {
    std::string name;
    fs::path expected;
  };
  const Case cases[] = {
      {"Data\\Prguse.wzl", fs::path("Data") / "Prguse.wzl"},
      {"Data/Prguse.wzl", fs::path("Data") / "Prguse.wzl"},
      {"a\\./b//c", fs::path("a") / "b" / "c"},
      {"./mir.exe", fs::path("mir.exe")},
      {"Data\\", fs::path("Data")},
      {"..x/x..", fs::path("..x") / "x.."},  // dots inside a name are fine
      {"Map:1.txt", fs::path("Map:1.txt")},  // a colon that is no drive letter
      {"1:x", fs::path("1:x")},
      {"数据/怪物.wzl", fs::path(u8"数据") / fs::path(u8"怪物.wzl")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativePathFault(c.name), std::nullopt) << c.name;
    const fs::path got = CheckedRelativePath(c.name);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_TRUE(got.is_relative()) << c.name;
    EXPECT_EQ(got.native().find(c.expected.preferred_separator == '/' ? '\\' : '/'), fs::path::string_type::npos);
    EXPECT_EQ(JoinBelow("game", c.name), fs::path("game") / c.expected) << c.name;
  }
}

TEST(RelativePath, AFolderNameMayNameTheBaseItself) {
  for (const char* base_itself : {"", "\\", "/", "./", ".\\.", "//"}) {
    EXPECT_EQ(CheckedRelativeFolder(base_itself), fs::path()) << base_itself;
  }
  EXPECT_EQ(CheckedRelativeFolder("\\Data\\"), fs::path("Data"));  // the leading separator of an update list's Path
  EXPECT_EQ(CheckedRelativeFolder("//server/share"), fs::path("server") / "share");  // below the base all the same
  for (const char* refused : {"..", "\\..\\x", "C:\\x", "a\nb", "/C:/x"}) {
    EXPECT_THROW(CheckedRelativeFolder(refused), UnsafePathError) << refused;
  }
}

TEST(RelativePath, TheFaultNamesTheName) {
  struct Case {
    std::string name, message;
  };
  const Case cases[] = {
      {"../../up.dll", "unsafe name \"../../up.dll\": \"..\" segment"},
      // Control bytes are spelt out: a zero byte would end the message, a line feed split the log line.
      {"a\0b\n.dll"s, "unsafe name \"a\\x00b\\x0A.dll\": control character"},
  };
  for (const Case& c : cases) {
    try {
      CheckedRelativePath(c.name);
      ADD_FAILURE() << "no throw for " << c.message;
    } catch (const UnsafePathError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

#ifndef _WIN32
TEST(RelativePath, LinkOnTheWayFindsPlantedLinks) {
  testing::TempDir dir;
  testing::TempDir outside;
  fs::create_directories(dir / "real/deeper");
  fs::create_directory_symlink(outside.path(), dir / "real/escape");
  fs::create_symlink(outside / "target", dir / "file-link");
  struct Case {
    fs::path relative;
    bool link;
  };
  const Case cases[] = {
      {"real/deeper/new.txt", false},                                // existing folders, then a missing file
      {"missing/a/b", false},         {"real/escape/passwd", true},  // a folder link halfway
      {"real/escape", true},          {"file-link", true},  // the target itself is a link (its target does not exist)
  };
  for (const Case& c : cases) EXPECT_EQ(LinkOnTheWay(dir.path(), c.relative), c.link) << c.relative;
}
#endif

}  // namespace
}  // namespace brevlin
