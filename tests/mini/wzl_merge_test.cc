/*
 * Tests MergePartFile, which writes a downloaded part holding images start to end into a library.
 * A WZL library keeps its blocks in the .wzl file and its index in a separate .wzx file; a DATA
 * library keeps an encoded header, the blocks and the index in one file. The Merge helper wraps
 * the part bytes in a memory stream and passes an encoded TPackDataHeader that carries the
 * package's image count. In these tests an index entry is -1 for an image not yet held, 0 for an
 * empty image, and otherwise the byte offset of the image's block. A merge returns true when it
 * wrote, false when nothing changed, and throws EMergeError for a bad part.
 */
#include "mini/wzl_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "imagelib/library_file.h"
#include "imagelib/wil.h"
#include "mini_fixture.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using Blocks = std::vector<std::vector<std::uint8_t>>;

// The .wzx header is followed by one 4-byte entry per image, starting at byte 48.
std::vector<std::int32_t> WzxEntries(const std::filesystem::path& wzx) {
  TFileStream f(wzx, TFileMode::Read);
  const auto header = f.ReadValue<TWZXIndexHeader>();
  return ReadIndexEntries(f, 48, header.IndexCount);
}

// header.ImageCount is always set to images, so the encoded header and the images argument agree.
bool Merge(const std::filesystem::path& lib, std::int32_t start, std::int32_t end,
           const std::vector<std::uint8_t>& part, TWZLDATAFormat format, std::int32_t images,
           TPackDataHeader header = {}) {
  TMemoryStream data(part);
  header.ImageCount = images;
  TMemoryStream encoded;
  WriteDataHeader(encoded, header);
  return MergePartFile(lib, start, end, &encoded, data, format, images);
}

// The index entries and header image count of a library as a reader finds them.
struct LibraryView {
  std::int32_t headerCount = 0;  // WZL: the .wzl header; DATA: the decoded header
  std::int32_t indexCount = 0;   // WZL: the .wzx header; DATA: the decoded header
  std::vector<std::int32_t> entries;
};

LibraryView View(const std::filesystem::path& lib, TWZLDATAFormat format) {
  LibraryView v;
  TFileStream f(lib, TFileMode::Read);
  if (format == wWZL) {
    v.headerCount = f.ReadValue<TWZLImageHeader>().IndexCount;
    TFileStream wzx(WzxPathOf(lib), TFileMode::Read);
    v.indexCount = wzx.ReadValue<TWZXIndexHeader>().IndexCount;
    v.entries = ReadIndexEntries(wzx, 48, v.indexCount);
  } else {
    const TPackDataHeader h = ReadDataHeader(f);
    v.headerCount = v.indexCount = h.ImageCount;
    // DataIndexOffset gives where the header places the index.
    v.entries = ReadIndexEntries(f, DataIndexOffset(h), h.ImageCount);
  }
  return v;
}

// Images From..To (inclusive) must be there, after the header, holding the bytes that
// PartBlocks gives for them (an empty block has the entry 0).
void ExpectImagesFromTheSite(const std::filesystem::path& lib, TWZLDATAFormat format, std::int32_t From,
                             std::int32_t To) {
  const LibraryView v = View(lib, format);
  // Makes sure an entry exists for every image up to To before any of them is indexed.
  ASSERT_GT(v.entries.size(), static_cast<std::size_t>(To));
  const std::string bytes = ReadFile(lib);
  for (std::int32_t i = From; i <= To; ++i) {
    // PartBlocks(i, i) is compared with the blocks of earlier, wider parts, so the check relies on
    // PartBlocks giving the same bytes for an image whatever range it is asked for.
    const auto source = PartBlocks(i, i)[0];
    const std::int32_t e = v.entries[static_cast<std::size_t>(i)];
    if (source.empty()) {
      EXPECT_EQ(e, 0) << "image " << i;
      continue;
    }
    // An image's block may not start inside the library's header.
    ASSERT_GE(e, format == wWZL ? kWzlHeaderSize : kDataHeaderDiskSize) << "image " << i;
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(e), source.size()), std::string(source.begin(), source.end()))
        << "image " << i;
  }
}

TEST(MergeWzl, FirstPartOfANewLibraryOfAThousandImages) {
  TempDir dir;
  const Blocks blocks = PartBlocks(100, 199);
  std::filesystem::create_directories(dir / "Data");
  // Only images 100 to 199 of a new library of 1000 images are merged.
  ASSERT_TRUE(Merge(dir / "Data" / "Lib.wzl", 100, 199, PartFile(blocks), wWZL, 1000));

  const std::string wzl = ReadFile(dir / "Data" / "Lib.wzl");
  TWZLImageHeader header;
  std::memcpy(&header, wzl.data(), sizeof header);
  EXPECT_EQ(std::string(header.Title.View()), "TavoGameEngineMiniResource");
  EXPECT_EQ(+header.IndexCount, 1000);
  EXPECT_EQ(+header.ColorCount, 0);

  const auto entries = WzxEntries(dir / "Data" / "Lib.wzx");
  ASSERT_EQ(entries.size(), 1000u);
  // 48 header bytes plus 1000 entries of 4 bytes give 4048.
  EXPECT_EQ(std::filesystem::file_size(dir / "Data" / "Lib.wzx"), 48u + 4000u);
  // Blocks start at byte 64, right behind the .wzl header, and follow one another with no gaps;
  // empty images take no space.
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
  // The file ends right after the last block.
  EXPECT_EQ(wzl.size(), at);
}

TEST(MergeWzl, SamePartTwiceWritesNothingTheSecondTime) {
  TempDir dir;
  const auto part = PartFile(PartBlocks(0, 9));
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 9, part, wWZL, 20));
  const std::string wzl = ReadFile(dir / "a.wzl");
  const std::string wzx = ReadFile(dir / "a.wzx");
  // Merging a part that is already held returns false and leaves both files byte for byte as they
  // were.
  EXPECT_FALSE(Merge(dir / "a.wzl", 0, 9, part, wWZL, 20));
  EXPECT_EQ(ReadFile(dir / "a.wzl"), wzl);
  EXPECT_EQ(ReadFile(dir / "a.wzx"), wzx);
  // The second part goes behind the first.
  ASSERT_TRUE(Merge(dir / "a.wzl", 10, 19, PartFile(PartBlocks(10, 19)), wWZL, 20));
  const auto entries = WzxEntries(dir / "a.wzx");
  // The next part starts at the old end of the .wzl.
  EXPECT_EQ(entries[10], static_cast<std::int32_t>(wzl.size()));
  // After both parts, none of the 20 images is still missing.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), -1), 0);
}

TEST(MergeWzl, BadPartsLeaveTheLibraryUntouched) {
  TempDir dir;
  const auto good = PartFile(PartBlocks(0, 4));
  auto cutInside = PartFile(PartBlocks(5, 8));
  // Cutting 3 bytes leaves the last image short of its length.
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
      // Every bad case must throw EMergeError; the message is checked only where one is given, and
      // the files must be unchanged either way.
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
  // The file ends right after image 2, at an image boundary, so unlike a cut inside an image this
  // merge succeeds and images 3 and 4 are recorded as empty.
  ASSERT_TRUE(Merge(dir / "a.wzl", 0, 4, part, wWZL, 5));
  const auto entries = WzxEntries(dir / "a.wzx");
  EXPECT_GT(entries[0], 0);
  EXPECT_GT(entries[2], 0);
  EXPECT_EQ(entries[3], 0);
  EXPECT_EQ(entries[4], 0);
}

// A part of more images than one vectored write takes, given as a file (a parked part)
// and as memory: both give the same library, every image where the index says.
TEST(MergeLibrary, LargePartFromAFileOrFromMemory) {
  TempDir dir;
  const auto part = PartFile(PartBlocks(0, 2499));
  const auto parked = dir / "parked.wzl0";
  {
    TFileStream f(parked, TFileMode::Create);
    f.Write(part.data(), part.size());
  }
  for (const TWZLDATAFormat format : {wWZL, wDATA}) {
    SCOPED_TRACE(format == wWZL ? "wzl" : "data");
    const auto fromMemory = dir / (format == wWZL ? "m.wzl" : "m.data");
    const auto fromFile = dir / (format == wWZL ? "f.wzl" : "f.data");
    // The same 2500 images go into a library of 2600, in both formats.
    ASSERT_TRUE(Merge(fromMemory, 0, 2499, part, format, 2600));
    TFileStream data(parked, TFileMode::Read);
    TPackDataHeader header;
    header.ImageCount = 2600;
    TMemoryStream encoded;
    WriteDataHeader(encoded, header);
    // Here the same part is read from a file stream rather than from memory.
    ASSERT_TRUE(MergePartFile(fromFile, 0, 2499, &encoded, data, format, 2600));
    // Both sources must give byte-identical libraries.
    EXPECT_EQ(ReadFile(fromFile), ReadFile(fromMemory));
    ExpectImagesFromTheSite(fromMemory, format, 0, 2499);
  }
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
  // The DATA header takes 96 bytes, and the blocks follow it.
  std::int64_t blocksEnd = 96;
  for (const auto& b : first) blocksEnd += static_cast<std::int64_t>(b.size());
  // A new library puts its index right behind the blocks.
  EXPECT_EQ(+header.IndexOffSet, blocksEnd);
  // The file ends with the index, which holds 30 entries of 4 bytes.
  EXPECT_EQ(f.Size(), blocksEnd + 30 * 4);
  auto entries = ReadIndexEntries(f, header.IndexOffSet, 30);
  EXPECT_EQ(entries[0], 96);
  EXPECT_EQ(entries[10], -1);

  // A later part lands behind the index; the index is rewritten where it is.
  ASSERT_TRUE(Merge(dir / "Items.data", 10, 19, PartFile(PartBlocks(10, 19)), wDATA, 30, h));
  TFileStream g(dir / "Items.data", TFileMode::Read);
  EXPECT_EQ(+ReadDataHeader(g).IndexOffSet, header.IndexOffSet);
  entries = ReadIndexEntries(g, header.IndexOffSet, 30);
  // Image 10 starts where the old file ended, at blocksEnd + 120.
  EXPECT_EQ(entries[10], blocksEnd + 30 * 4);
  EXPECT_EQ(entries[20], -1);

  // The reader sees the merged images.
  WIL::TWMPackageImages reader("k");
  reader.SetFileName(PathToUtf8(dir / "Items.data"));
  reader.Initialize();
  // A reader that opens the file by name reports the declared count and the offset the index holds
  // for image 10.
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
    // The index now points 100 bytes past the end of the file.
    broken.IndexOffSet = static_cast<std::int32_t>(f.Size()) + 100;
    WriteDataHeader(f, broken);
    f.Flush();
  }
  const Blocks part = PartBlocks(10, 19);
  // Instead of failing, the merge keeps only the header and rebuilds from there.
  ASSERT_TRUE(Merge(dir / "b.data", 10, 19, PartFile(part), wDATA, 20, h));
  TFileStream f(dir / "b.data", TFileMode::Read);
  const TPackDataHeader header = ReadDataHeader(f);
  EXPECT_EQ(std::string(header.Title.View()), "Broken");
  std::int64_t size = 96;
  for (const auto& b : part) size += static_cast<std::int64_t>(b.size());
  EXPECT_EQ(+header.IndexOffSet, size);
  EXPECT_EQ(f.Size(), size + 20 * 4);
  const auto entries = ReadIndexEntries(f, header.IndexOffSet, 20);
  // Images 0 to 9 are lost and count as missing again; only 10 to 19 are held, the first of them
  // at 96.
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
  // With IndexOffSet set to 0, the index would lie over the header; the merge places it at 96 or
  // later instead.
  EXPECT_GE(+header.IndexOffSet, 96);
}

// An operator adds images to a library (or drops some): what the player holds already
// stays, the index follows the package's count.
struct CountChange {
  const char* what;
  std::int32_t oldCount;
  std::vector<std::pair<std::int32_t, std::int32_t>> before;  // parts merged under oldCount
  std::int32_t newCount;
  std::pair<std::int32_t, std::int32_t> part;  // then merged under newCount
  // Whether the second merge is expected to write; when false, the file must stay byte for byte
  // the same.
  bool writes;
  std::int32_t expectCount;  // the count the library then declares
};

// Merges the before parts under oldCount, then one part under newCount, and checks that both
// headers declare expectCount and that the index holds that many entries.
void CheckCountChange(TWZLDATAFormat format, const CountChange& c) {
  TempDir dir;
  const auto lib = dir / (format == wWZL ? "a.wzl" : "a.data");
  for (const auto& [s, e] : c.before) ASSERT_TRUE(Merge(lib, s, e, PartFile(PartBlocks(s, e)), format, c.oldCount));
  const std::string before = ReadFile(lib);
  const auto [first, last] = c.part;
  EXPECT_EQ(Merge(lib, first, last, PartFile(PartBlocks(first, last)), format, c.newCount), c.writes);
  const LibraryView v = View(lib, format);
  EXPECT_EQ(v.headerCount, c.expectCount);
  EXPECT_EQ(v.indexCount, c.expectCount);
  ASSERT_EQ(v.entries.size(), static_cast<std::size_t>(c.expectCount));
  if (!c.writes) {
    EXPECT_EQ(ReadFile(lib), before);
  }
  if (format == wWZL) {
    // Only the header changes; the blocks held before stay where they were.
    EXPECT_EQ(ReadFile(lib).substr(64, before.size() - 64), before.substr(64));
    // The .wzx is resized to the declared count.
    EXPECT_EQ(std::filesystem::file_size(WzxPathOf(lib)), 48u + 4u * static_cast<std::uintmax_t>(c.expectCount));
  }
  std::int32_t held = 0;
  for (const auto& [s, e] : c.before) held = std::max(held, e + 1);
  // held is one past the last image merged before, capped at the new count. In the "shrinks" case
  // it is min(8, 10) = 8, so images 0 to 7 must still read back.
  held = std::min(held, c.expectCount);
  ExpectImagesFromTheSite(lib, format, 0, held - 1);
  if (c.writes) ExpectImagesFromTheSite(lib, format, first, last);
  // Every other image the new count covers is still missing.
  for (std::int32_t i = held; i < c.expectCount; ++i) {
    if (!c.writes || i < first || i > last) {
      EXPECT_EQ(v.entries[static_cast<std::size_t>(i)], -1) << i;
    }
  }
}

TEST(MergeLibrary, ImagesAlreadyPresentSurviveAChangeOfTheImageCount) {
  const CountChange cases[] = {
      {"grows: 0-4 held, 5-11 merged", 5, {{0, 4}}, 12, {5, 11}, true, 12},
      {"grows, part in the middle", 10, {{0, 4}}, 20, {10, 14}, true, 20},
      {"shrinks: 0-7 held of 12, 8-9 merged", 12, {{0, 7}}, 10, {8, 9}, true, 10},
      {"complete library, package smaller", 12, {{0, 5}, {6, 11}}, 8, {4, 7}, false, 12},
  };
  for (const TWZLDATAFormat format : {wWZL, wDATA}) {
    for (const CountChange& c : cases) {
      SCOPED_TRACE(std::string(format == wWZL ? "wzl: " : "data: ") + c.what);
      CheckCountChange(format, c);
    }
  }
}

// An interrupted write can leave a library file that is empty or stops inside its
// header: it is made anew, never appended to without a header.
struct ShortFile {
  const char* what;
  TWZLDATAFormat format;
  std::size_t size;
  bool earlierImages;  // images 0-4 were merged before the file was cut
};

void CheckMadeAnew(const ShortFile& c) {
  TempDir dir;
  const auto lib = dir / (c.format == wWZL ? "a.wzl" : "a.data");
  if (c.earlierImages) {
    ASSERT_TRUE(Merge(lib, 0, 4, PartFile(PartBlocks(0, 4)), c.format, 10));
  }
  {
    std::ofstream cut(lib, std::ios::binary | std::ios::trunc);
    // The file is overwritten with fewer bytes than its header needs.
    cut << std::string(c.size, 'x');
  }
  TPackDataHeader h;
  h.Title.Assign("Fresh");
  ASSERT_TRUE(Merge(lib, 5, 9, PartFile(PartBlocks(5, 9)), c.format, 10, h));
  TFileStream f(lib, TFileMode::Read);
  if (c.format == wWZL) {
    // A remade WZL file always gets the fixed title, whatever title the header passed in carries.
    EXPECT_EQ(std::string(f.ReadValue<TWZLImageHeader>().Title.View()), "TavoGameEngineMiniResource");
  } else {
    // A remade DATA file takes its title from the header passed in.
    EXPECT_EQ(std::string(ReadDataHeader(f).Title.View()), "Fresh");
  }
  const LibraryView v = View(lib, c.format);
  EXPECT_EQ(v.headerCount, 10);
  ASSERT_EQ(v.entries.size(), 10u);
  // What the cut file held is gone: those images are asked for again.
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(v.entries[static_cast<std::size_t>(i)], -1) << i;
  ExpectImagesFromTheSite(lib, c.format, 5, 9);
}

TEST(MergeLibrary, AFileTooShortForItsHeaderIsMadeAnew) {
  const ShortFile cases[] = {
      {"empty wzl", wWZL, 0, false},
      {"wzl cut inside its header", wWZL, 40, false},
      {"empty wzl beside its index", wWZL, 0, true},
      {"wzl cut inside its header beside its index", wWZL, 63, true},
      {"empty data", wDATA, 0, false},
      {"data cut inside its header", wDATA, 95, false},
      {"data with images cut inside its header", wDATA, 50, true},
  };
  for (const ShortFile& c : cases) {
    SCOPED_TRACE(c.what);
    CheckMadeAnew(c);
  }
}

}  // namespace
}  // namespace brevlin
