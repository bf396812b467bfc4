/*
 * Checks the path helpers. SafeRelativePath turns a stored name that uses either slash into a
 * forward-slash relative path. It refuses the name when it is empty, absolute, contains a colon,
 * has a `..` part, an empty part or a trailing slash. The extension and folder helpers split names
 * on both separators.
 */
#include "imagelib/path_names.h"

#include <gtest/gtest.h>

namespace brevlin {
namespace {

TEST(PathNames, SafeRelativePathRefusesNamesThatLeaveTheFolder) {
  struct Case {
    const char* name;
    // Holds the expected result in forward-slash form.
    const char* want;  // nullptr: refused
  };
  const Case cases[] = {
      {"Data/Vorgue.wzl", "Data/Vorgue.wzl"},
      {"Data\\Sub\\Vorgue.wzl3", "Data/Sub/Vorgue.wzl3"},
      {"a", "a"},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"\\Windows\\x.wzl", nullptr},
      {"C:\\Data\\x.wzl", nullptr},
      {"Data/C:x.wzl", nullptr},
      {"../x.wzl", nullptr},
      {"Data\\..\\..\\x.wzl", nullptr},
      {"Data/../x.wzl", nullptr},
      {"Data//x.wzl", nullptr},
      {"Data/x.wzl/", nullptr},
      {"Data/..x.wzl", "Data/..x.wzl"},
  };
  for (const Case& c : cases) {
    const auto p = SafeRelativePath(c.name);
    if (c.want == nullptr) {
      EXPECT_FALSE(p) << c.name;
    } else {
      // ASSERT ends the test before *p is dereferenced, should a name that ought to pass come back
      // refused.
      ASSERT_TRUE(p) << c.name;
      EXPECT_EQ(PathToUtf8(*p), c.want);
    }
  }
}

TEST(PathNames, Extensions) {
  EXPECT_EQ(ExtractFileExt("Data\\Vorgue.wzl3"), ".wzl3");
  // A dot inside a folder name is no extension, because only the last part of the name is
  // searched.
  EXPECT_EQ(ExtractFileExt("Da.ta/Vorgue"), "");
  EXPECT_EQ(ChangeFileExt("Da.ta/Vorgue", ".wav"), "Da.ta/Vorgue.wav");
  EXPECT_EQ(ChangeFileExt("Wav/1.mp3", ""), "Wav/1");
  EXPECT_EQ(ExtractFilePath("Data/Sub/x.wzl"), "Data/Sub/");
  EXPECT_EQ(ExtractFileName("Data\\x.wzl"), "x.wzl");
}

}  // namespace
}  // namespace brevlin
