/*
 * Checks SingleWriterFile's sharing rules on real files in a temporary folder. An open handle
 * refuses every other writer while plain reads still see the content, a move hands the hold to the
 * new handle, and Close releases it. Open writes its header only into an empty file and fails when
 * the folder is missing.
 */
#include "platform/file_share.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace brevlin {
namespace {

using platform::SingleWriterFile;
using testing::ReadFile;
using testing::TempDir;

TEST(SingleWriterFile, OneWriterAtATimeReadersWelcome) {
  TempDir dir;
  const auto file = dir / "a.log";
  SingleWriterFile first;
  ASSERT_TRUE(first.Open(file, "HDR"));
  ASSERT_TRUE(first.Write("one", 3));

  SingleWriterFile second;
  EXPECT_FALSE(second.Open(file, "HDR")) << "a second writer must be refused";
  EXPECT_FALSE(second.IsOpen());
  EXPECT_FALSE(second.Write("x", 1));
  EXPECT_EQ(ReadFile(file), "HDRone") << "readers see the file while it is held";

  // After the move, first reports closed, but the hold goes with moved, so second stays refused
  // until moved.Close().
  SingleWriterFile moved = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_FALSE(second.Open(file)) << "the moved handle still holds the file";
  moved.Close();

  ASSERT_TRUE(second.Open(file, "HDR")) << "closing lets the next writer in";
  ASSERT_TRUE(second.Write("two", 3));
  second.Close();
  // The second Open found "HDRone" already there, so it skipped the header and "two" went at the
  // end.
  EXPECT_EQ(ReadFile(file), "HDRonetwo") << "appends, and no header on a file with content";
}

TEST(SingleWriterFile, HeaderGoesIntoEmptyFilesOnly) {
  TempDir dir;
  const auto empty = dir.Write("empty.log", "");
  SingleWriterFile file;
  ASSERT_TRUE(file.Open(empty, "HDR"));
  file.Close();
  EXPECT_EQ(ReadFile(empty), "HDR");

  EXPECT_FALSE(file.Open(dir / "missing" / "a.log", "HDR")) << "the folder must exist";
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace brevlin
