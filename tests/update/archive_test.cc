// RAR 4, RAR 5 and ZIP archives: listing and extraction with folders, and the members
// that refuse an archive before anything is written.
#include "update/archive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive_fixtures.h"
#include "base/relative_path.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveKind;
using testing::MakeArchive;
using testing::Member;

constexpr ArchiveKind kKinds[] = {ArchiveKind::Zip, ArchiveKind::Rar4, ArchiveKind::Rar5};

// The same three members for every kind: a plain file, a 70000-byte file and an empty file two
// folders deep.
TEST(Archive, ListsAndExtractsEveryKindWithFoldersReplacingFiles) {
  const std::vector<Member> members = {
      {"a.exe", "launcher bytes"}, {"sub/b.dat", std::string(70000, 'b')}, {"sub/deeper/c.txt", ""}};
  for (ArchiveKind kind : kKinds) {
    SCOPED_TRACE(testing::ArchiveKindName(kind));
    testing::TempDir dir;
    const fs::path archive = dir.Write("pack.bin", MakeArchive(kind, members));
    std::vector<std::string> listed = ListArchiveFiles(archive);
    // RAR 4 stores backslashes between folders, so names are normalised before comparing.
    for (std::string& name : listed) std::replace(name.begin(), name.end(), '\\', '/');
    EXPECT_EQ(listed, (std::vector<std::string>{"a.exe", "sub/b.dat", "sub/deeper/c.txt"}));

    // An existing sub/b.dat with other content must end up replaced by the archive's content.
    dir.Write("out/sub/b.dat", "old content, longer than nothing");
    const std::vector<std::string> extracted = ExtractArchive(archive, dir / "out");
    // One entry per file member, the empty one included.
    EXPECT_EQ(extracted.size(), 3u);
    EXPECT_EQ(testing::ReadFile(dir / "out/a.exe"), "launcher bytes");
    EXPECT_EQ(testing::ReadFile(dir / "out/sub/b.dat"), std::string(70000, 'b'));
    EXPECT_TRUE(fs::exists(dir / "out/sub/deeper/c.txt"));
  }
}

TEST(Archive, RefusesMembersThatWouldLeaveTheFolderAndWritesNothing) {
  struct Case {
    ArchiveKind kind;
    std::vector<Member> members;
    bool unsafe_name;  // refused for its name (else for its link)
  };
  // The second member carries the unsafe name; the first is harmless but must not be written,
  // which shows the whole archive is checked before anything is extracted.
  const Case cases[] = {
      {ArchiveKind::Zip, {{"first.txt", "1"}, {"../escape.txt", "x"}}, true},
      {ArchiveKind::Rar4, {{"first.txt", "1"}, {"sub/../../escape.txt", "x"}}, true},
      {ArchiveKind::Rar5, {{"first.txt", "1"}, {"/tmp/escape.txt", "x"}}, true},
      {ArchiveKind::Zip, {{"first.txt", "1"}, {"C:/escape.txt", "x"}}, true},
      // A link planted first, then a file written through it.
      {ArchiveKind::Zip, {{"first.txt", "1"}, {"lnk", "..", true}, {"lnk/escape.txt", "x"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ArchiveKindName(c.kind) + " " + c.members[1].name);
    testing::TempDir dir;
    const fs::path archive = dir.Write("pack.bin", MakeArchive(c.kind, c.members));
    // Unsafe names throw UnsafePathError, the link case ArchiveError.
    if (c.unsafe_name) {
      EXPECT_THROW(ExtractArchive(archive, dir / "out"), UnsafePathError);
    } else {
      EXPECT_THROW(ExtractArchive(archive, dir / "out"), ArchiveError);
    }
    EXPECT_FALSE(fs::exists(dir / "out/first.txt"));
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
    // The planted link itself must not exist either.
    EXPECT_FALSE(fs::exists(dir / "out/lnk"));
  }
}

// Here the link is already on disk: out/Data points to another temporary folder, and writing
// Data/x.wzl through it must fail.
TEST(Archive, RefusesToWriteThroughALinkAlreadyInTheFolder) {
  testing::TempDir dir;
  testing::TempDir outside;
  fs::create_directories(dir / "out");
  fs::create_directory_symlink(outside.path(), dir / "out/Data");
  const fs::path archive = dir.Write("pack.bin", MakeArchive(ArchiveKind::Zip, {{"Data/x.wzl", "x"}}));
  EXPECT_THROW(ExtractArchive(archive, dir / "out"), ArchiveError);
  EXPECT_FALSE(fs::exists(outside / "x.wzl"));
}

// An HTML error page in place of an archive is refused by both listing and extraction.
TEST(Archive, AFileThatIsNoArchiveIsAnArchiveError) {
  testing::TempDir dir;
  const fs::path page = dir.Write("page.html", "<html><body>404 Not Found</body></html>");
  EXPECT_THROW(ListArchiveFiles(page), ArchiveError);
  EXPECT_THROW(ExtractArchive(page, dir / "out"), ArchiveError);
}

}  // namespace
}  // namespace brevlin
