#include "mini/wzl_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "imagelib/library_file.h"
#include "imagelib/wil.h"
#include "mini_fixture.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using Blocks = std::vector<std::vector<std::uint8_t>>;

std::vector<std::int32_t> WzxEntries(const std::filesystem::path& wzx) {
  TFileStream f(wzx, TFileMode::Read);
  const auto header = f.ReadValue<TWZXIndexHeader>();
  return ReadIndexEntries(f, 48, header.IndexCount);
}

bool Merge(const std::filesystem::path& lib, std::int32_t start, std::int32_t end,
           const std::vector<std::uint8_t>& part, TWZLDATAFormat format, std::int32_t images,
           TPackDataHeader header = {}) {
  TMemoryStream data(part);
  header.ImageCount = images;
  TMemoryStream encoded;
  WriteDataHeader(encoded, header);
  return MergePartFile(lib, start, end, &encoded, data, format, images);
}

TEST(MergeWzl, FirstPartOfANewLibraryOfAThousandImages) {
  TempDir dir;
  const Blocks blocks = PartBlocks(100, 199);
  std::filesystem::create_directories(dir / "Data");
  ASSERT_TRUE(Merge(dir / "Data" / "Lib.wzl", 100, 199, PartFile(blocks), wWZL, 1000));

  const std::string wzl = ReadFile(dir / "Data" / "Lib.wzl");
  TWZLImageHeader header;
  std::memcpy(&header, wzl.data(), sizeof header);
  EXPECT_EQ(std::string(header.Title.View()), "TavoGameEngineMiniResource");
  EXPECT_EQ(+header.IndexCount, 1000);
  EXPECT_EQ(+header.ColorCount, 0);

  const auto entries = WzxEntries(dir / "Data" / "Lib.wzx");
  ASSERT_EQ(entries.size(), 1000u);
  EXPECT_EQ(std::filesystem::file_size(dir / "Data" / "Lib.wzx"), 48u + 4000u);
  std::size_t at = 64;
  for (int i = 0; i < 1000; ++i) {
    if (i < 100 || i > 199) {
      ASSERT_EQ(entries[i], -1) << i;
      continue;
    }
    const auto& b = blocks[static_cast<std::size_t>(i - 100)];
    if (b.empty()) {
      EXPECT_EQ(entries[i], 0) << i;
      continue;
    }
    ASSERT_EQ(entries[i], static_cast<std::int32_t>(at)) << i;
    EXPECT_EQ(wzl.substr(at, b.size()), std::string(b.begin(), b.end())) << i;
    at += b.size();
  }
  EXPECT_EQ(wzl.size(), at);
}

TEST(MergeWzl, SamePartTwiceWritesNothingTheSecondTime) {
  TempDir dir;
  const auto part = PartFile(PartBlocks(0, 9));
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 9, part, wWZL, 20));
  const std::string wzl = ReadFile(dir / "a.wzl");
  const std::string wzx = ReadFile(dir / "a.wzx");
  EXPECT_FALSE(Merge(dir / "a.wzl", 0, 9, part, wWZL, 20));
  EXPECT_EQ(ReadFile(dir / "a.wzl"), wzl);
  EXPECT_EQ(ReadFile(dir / "a.wzx"), wzx);
  // The second part goes behind the first.
  ASSERT_TRUE(Merge(dir / "a.wzl", 10, 19, PartFile(PartBlocks(10, 19)), wWZL, 20));
  const auto entries = WzxEntries(dir / "a.wzx");
  EXPECT_EQ(entries[10], static_cast<std::int32_t>(wzl.size()));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), -1), 0);
}

TEST(MergeWzl, BadPartsLeaveTheLibraryUntouched) {
  TempDir dir;
  const auto good = PartFile(PartBlocks(0, 4));
  auto cutInside = PartFile(PartBlocks(5, 8));
  cutInside.resize(cutInside.size() - 3);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> part;
    std::int32_t start, end;
    const char* message;
  };
  const Case cases[] = {
      {"wrong mark", PartFile(PartBlocks(5, 9), 0xCCFFEEDE), 5, 9, "校验失败 Part !"},
      {"no mark at all", {0xDD, 0xEE}, 5, 9, "校验失败 Part !"},
      {"ends inside an image", cutInside, 5, 9, nullptr},
      {"range outside the library", good, 18, 22, nullptr},
  };
  // A new library is not even created by a bad part.
  EXPECT_THROW(Merge(dir / "new.wzl", 5, 9, cases[0].part, wWZL, 20), EMergeError);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.wzl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new.wzx"));

  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 4, good, wWZL, 20));
  const std::string wzl = ReadFile(dir / "a.wzl");
  const std::string wzx = ReadFile(dir / "a.wzx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Merge(dir / "a.wzl", c.start, c.end, c.part, wWZL, 20);
      ADD_FAILURE() << "expected EMergeError";
    } catch (const EMergeError& e) {
      if (c.message != nullptr) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
    EXPECT_EQ(ReadFile(dir / "a.wzl"), wzl);
    EXPECT_EQ(ReadFile(dir / "a.wzx"), wzx);
  }
}

TEST(MergeWzl, PartEndingBeforeAnImagesLengthMakesTheRestEmpty) {
  TempDir dir;
  Blocks blocks = PartBlocks(0, 2);
  auto part = PartFile(blocks);  // three images in the file, five in the part
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 4, part, wWZL, 5));
  const auto entries = WzxEntries(dir / "a.wzx");
  EXPECT_GT(entries[0], 0);
  EXPECT_GT(entries[2], 0);
  EXPECT_EQ(entries[3], 0);
  EXPECT_EQ(entries[4], 0);
}

TEST(MergeWzl, IndexOfAnotherSizeIsRebuilt) {
  TempDir dir;
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 4, PartFile(PartBlocks(0, 4)), wWZL, 10));
  // The site now says the library has 12 images: the old index cannot serve it.
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 4, PartFile(PartBlocks(0, 4)), wWZL, 12));
  const auto entries = WzxEntries(dir / "a.wzx");
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), -1), 7);
}

TEST(MergeData, NewLibraryLayoutAndLaterParts) {
  TempDir dir;
  TPackDataHeader h;
  h.Title.Assign("Items");
  const Blocks first = PartBlocks(0, 9);
  ASSERT_TRUE(Merge(dir / "Items.data", 0, 9, PartFile(first), wDATA, 30, h));

  TFileStream f(dir / "Items.data", TFileMode::Read);
  const TPackDataHeader header = ReadDataHeader(f);
  EXPECT_EQ(std::string(header.Title.View()), "Items");
  EXPECT_EQ(+header.ImageCount, 30);
  std::int64_t blocksEnd = 96;
  for (const auto& b : first) blocksEnd += static_cast<std::int64_t>(b.size());
  EXPECT_EQ(+header.IndexOffSet, blocksEnd);
  EXPECT_EQ(f.Size(), blocksEnd + 30 * 4);
  auto entries = ReadIndexEntries(f, header.IndexOffSet, 30);
  EXPECT_EQ(entries[0], 96);
  EXPECT_EQ(entries[10], -1);

  // A later part lands behind the index; the index is rewritten where it is.
  ASSERT_TRUE(Merge(dir / "Items.data", 10, 19, PartFile(PartBlocks(10, 19)), wDATA, 30, h));
  TFileStream g(dir / "Items.data", TFileMode::Read);
  EXPECT_EQ(+ReadDataHeader(g).IndexOffSet, header.IndexOffSet);
  entries = ReadIndexEntries(g, header.IndexOffSet, 30);
  EXPECT_EQ(entries[10], blocksEnd + 30 * 4);
  EXPECT_EQ(entries[20], -1);

  // The reader sees the merged images.
  WIL::TWMPackageImages reader("k");
  reader.SetFileName(PathToUtf8(dir / "Items.data"));
  reader.Initialize();
  EXPECT_EQ(reader.ImageCount(), 30);
  EXPECT_EQ(reader.GetIndex(10), entries[10]);
}

TEST(MergeData, IndexBeyondTheEndCutsTheLibraryBackToItsHeader) {
  TempDir dir;
  TPackDataHeader h;
  h.Title.Assign("Broken");
  ASSERT_TRUE(Merge(dir / "b.data", 0, 9, PartFile(PartBlocks(0, 9)), wDATA, 20, h));
  // Point the index past the end of the file.
  {
    TFileStream f(dir / "b.data", TFileMode::ReadWrite);
    TPackDataHeader broken = ReadDataHeader(f);
    broken.IndexOffSet = static_cast<std::int32_t>(f.Size()) + 100;
    WriteDataHeader(f, broken);
    f.Flush();
  }
  const Blocks part = PartBlocks(10, 19);
  ASSERT_TRUE(Merge(dir / "b.data", 10, 19, PartFile(part), wDATA, 20, h));
  TFileStream f(dir / "b.data", TFileMode::Read);
  const TPackDataHeader header = ReadDataHeader(f);
  EXPECT_EQ(std::string(header.Title.View()), "Broken");
  std::int64_t size = 96;
  for (const auto& b : part) size += static_cast<std::int64_t>(b.size());
  EXPECT_EQ(+header.IndexOffSet, size);
  EXPECT_EQ(f.Size(), size + 20 * 4);
  const auto entries = ReadIndexEntries(f, header.IndexOffSet, 20);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), -1), 10);
  EXPECT_EQ(entries[10], 96);
}

TEST(MergeData, IndexInsideTheHeaderIsNeverWrittenInPlace) {
  TempDir dir;
  TPackDataHeader h;
  ASSERT_TRUE(Merge(dir / "c.data", 0, 0, PartFile(PartBlocks(0, 0)), wDATA, 2, h));
  {
    TFileStream f(dir / "c.data", TFileMode::ReadWrite);
    TPackDataHeader odd = ReadDataHeader(f);
    odd.IndexOffSet = 0;  // would put the index over the encoded header
    WriteDataHeader(f, odd);
    f.Flush();
  }
  ASSERT_TRUE(Merge(dir / "c.data", 1, 1, PartFile(PartBlocks(1, 1)), wDATA, 2, h));
  TFileStream f(dir / "c.data", TFileMode::Read);
  const TPackDataHeader header = ReadDataHeader(f);
  EXPECT_EQ(+header.ImageCount, 2);
  EXPECT_GE(+header.IndexOffSet, 96);
}

}  // namespace
}  // namespace brevlin
