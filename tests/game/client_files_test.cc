// The client files are replaced whole or not at all, and left alone when they already
// hold the launcher's bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/client_files.h"
#include "game/game_path.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t Inode(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_ino;
}

TEST(ClientFiles, ANewFileIsWrittenAndAnOtherOneReplacedUnderANewInode) {
  TempDir dir;
  const auto target = dir / "client";
  EXPECT_EQ(ReplaceFileContents(target, Bytes("first"), true), TReplaceResult::rrWritten);
  EXPECT_EQ(ReadFile(target), "first");
  EXPECT_NE(std::filesystem::status(target).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  const ino_t before = Inode(target);
  EXPECT_EQ(ReplaceFileContents(target, Bytes("second, longer"), true), TReplaceResult::rrWritten);
  EXPECT_EQ(ReadFile(target), "second, longer");
  // A new file renamed over the old one: a running client keeps its own copy.
  EXPECT_NE(Inode(target), before);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"client"});
}

TEST(ClientFiles, AFileThatHoldsTheBytesAlreadyIsNotTouched) {
  TempDir dir;
  const auto target = dir.Write("client", "same");
  const ino_t before = Inode(target);
  EXPECT_EQ(ReplaceFileContents(target, Bytes("same")), TReplaceResult::rrUnchanged);
  EXPECT_EQ(Inode(target), before);
  // Same length, other bytes: replaced.
  EXPECT_EQ(ReplaceFileContents(target, Bytes("sane")), TReplaceResult::rrWritten);
  EXPECT_EQ(ReadFile(target), "sane");
}

TEST(ClientFiles, AFileThatCannotBeReplacedStaysAsItWasWithNoLeftovers) {
  TempDir dir;
  // A folder where the file should be cannot be replaced by a file, whoever runs this.
  std::filesystem::create_directories(dir / "client" / "inside");
  EXPECT_EQ(ReplaceFileContents(dir / "client", Bytes("program")), TReplaceResult::rrFailed);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "client" / "inside"));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"client"});
  // A folder that does not exist: nothing to write into.
  EXPECT_EQ(ReplaceFileContents(dir / "none" / "client", Bytes("program")), TReplaceResult::rrFailed);
}

TEST(ClientFiles, GamePathsTakeEitherSeparatorAndCollapseDoubles) {
  const std::filesystem::path home = "/games/zenth/";
  struct Case {
    std::string_view relative;
    std::filesystem::path want;
  };
  const Case cases[] = {
      {"Resource\\", "/games/zenth/Resource"},
      {"Data\\\\Filter.dat", "/games/zenth/Data/Filter.dat"},
      {"a//b\\c", "/games/zenth/a/b/c"},
      {"Zenth.exe", "/games/zenth/Zenth.exe"},
      {"", "/games/zenth/"},
  };
  for (const Case& c : cases) EXPECT_EQ(GamePath(home, c.relative), c.want) << c.relative;
}

}  // namespace
}  // namespace brevlin
