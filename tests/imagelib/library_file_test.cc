/*
 * Tests the DATA library pieces: the 96-byte header stored as encoded text, index reading from
 * cut-short streams, and enciphered image records with their bounds checks. Whole libraries, made
 * either by the fixture writer or by SynthesizeLibrary in a temporary directory, are reopened
 * through TLibraryFile. Its entries and block sizes must tile the file, and a bad entry, a missing
 * file or an unknown extension must throw.
 */
#include "imagelib/library_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data_fixture.h"
#include "imagelib/library_synth.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::kTestRecordKey;
using testing::RawImage;
using testing::TempDir;
using testing::TFixtureImage;
using testing::WriteDataLibrary;

TPackDataHeader SampleHeader() {
  TPackDataHeader h;
  h.Title.Assign("Sample library");
  h.ImageCount = 1234;
  h.IndexOffSet = 5678;
  h.XVersion = 1;
  // Seventeen characters, and the test checks that all of them read back.
  h.Password.Assign("seventeen-chars!!");
  return h;
}

TEST(DataHeaderCodec, WrittenHeaderReadsBackAndIsStoredEncoded) {
  TMemoryStream s;
  const TPackDataHeader h = SampleHeader();
  WriteDataHeader(s, h);
  ASSERT_EQ(s.Size(), 96);
  // The file holds the 6-bit text, not the header bytes.
  const auto encoded = EncodeDataHeader(h);
  EXPECT_EQ(0, std::memcmp(s.Data().data(), encoded.data(), 96));
  EXPECT_EQ(std::string::npos, std::string(s.Data().begin(), s.Data().end()).find("Sample library"));
  const TPackDataHeader back = ReadDataHeader(s);
  // Compares the whole struct byte for byte with what was written.
  EXPECT_EQ(0, std::memcmp(&back, &h, sizeof h));
  EXPECT_EQ(std::string(back.Password.View()), "seventeen-chars!!");
}

TEST(DataHeaderCodec, ShortStreamFailsToRead) {
  // One byte short of the 96-byte header.
  TMemoryStream s(std::vector<std::uint8_t>(95, 'A'));
  EXPECT_THROW(ReadDataHeader(s), EStreamError);
}

TEST(IndexEntries, CutShortIndexYieldsOnlyTheEntriesThatFit) {
  // Three whole entries at offset 10 plus two stray bytes; the reader returns only the three that
  // fit instead of sizing a vector for the requested count.
  std::vector<std::uint8_t> bytes(10 + 4 * 3 + 2, 0);
  for (int i = 0; i < 3; ++i) bytes[10 + 4 * i] = static_cast<std::uint8_t>(i + 1);
  TMemoryStream s(bytes);
  const auto entries = ReadIndexEntries(s, 10, 1000000000);  // a huge count allocates nothing extra
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2], 3);
  // An offset past the end of the stream, or a negative count, gives no entries.
  EXPECT_TRUE(ReadIndexEntries(s, 100, 5).empty());
  EXPECT_TRUE(ReadIndexEntries(s, 10, -1).empty());
}

TEST(DataRecords, EncipheredRecordTakes22BytesAndDeciphersWithTheKey) {
  TDataImageInfo info;
  info.Width = 300;
  info.Height = 7;
  info.BitCount = 16;
  info.OffsetX = -5;
  info.OffsetY = 9;
  info.DataLen = 77;
  info.ImageFormat = 1;
  const auto record = MakeDataRecord(info, 1, kTestRecordKey);
  ASSERT_EQ(record.size(), 22u);
  std::vector<std::uint8_t> file(40, 0);
  std::copy(record.begin(), record.end(), file.begin() + 10);
  TMemoryStream s(file);
  const auto back = ReadDataRecord(s, 10, 1, kTestRecordKey);
  ASSERT_TRUE(back);
  // Unary plus turns each field into a prvalue before it is compared and printed.
  EXPECT_EQ(+back->Width, 300);
  EXPECT_EQ(+back->OffsetX, -5);
  EXPECT_EQ(+back->DataLen, 77u);
  // Not usable: offset 0, a record running past the end, an unknown version.
  EXPECT_FALSE(ReadDataRecord(s, 0, 1, kTestRecordKey));
  // At offset 19 the 22-byte record would end at 41, past the 40-byte stream. Version 0 fits at 26
  // but not at 27, so its record is 14 bytes long. Version 7 is rejected.
  EXPECT_FALSE(ReadDataRecord(s, 19, 1, kTestRecordKey));
  EXPECT_TRUE(ReadDataRecord(s, 26, 0, kTestRecordKey));
  EXPECT_FALSE(ReadDataRecord(s, 27, 0, kTestRecordKey));
  EXPECT_FALSE(ReadDataRecord(s, 10, 7, kTestRecordKey));
}

// Every block of a synthetic library is exactly its record plus data, back to back.
TEST(LibraryFile, BlocksOfSynthesisedLibrariesTileTheFile) {
  TempDir dir;
  for (auto [format, name, encrypt] :
       {std::tuple{wWZL, "a.wzl", false}, std::tuple{wDATA, "b.data", false}, std::tuple{wDATA, "c.DATA", true}}) {
    SCOPED_TRACE(name);
    TSynthOptions o;
    o.Format = format;
    o.Images = 60;
    o.Seed = 9;
    o.Encrypt = encrypt;
    o.RecordKey = kTestRecordKey;
    SynthesizeLibrary(dir / name, o);
    TLibraryFile lib(dir / name, kTestRecordKey);
    EXPECT_EQ(lib.Format(), format);
    ASSERT_EQ(lib.ImageCount(), 60);
    // WZL blocks start after a 64-byte header and DATA blocks after 96 bytes; each non-empty entry
    // must equal the end of the previous block.
    std::int64_t next = format == wWZL ? 64 : 96;
    int empty = 0;
    for (int i = 0; i < 60; ++i) {
      if (lib.Entry(i) == 0) {
        ++empty;
        continue;
      }
      EXPECT_EQ(lib.Entry(i), next) << i;
      next += lib.BlockSize(i);
    }
    // The seed yields some empty images, but fewer than half of the sixty.
    EXPECT_GT(empty, 0);
    EXPECT_LT(empty, 30);
    if (format == wDATA) {
      // In DATA files the index starts where the last block ends.
      EXPECT_EQ(+lib.DataHeader().IndexOffSet, next);
    }
  }
}

TEST(LibraryFile, EntryPointingOutsideTheFileIsAnError) {
  TempDir dir;
  TPackDataHeader h;
  h.IndexOffSet = -1;
  WriteDataLibrary(dir / "x.data", {RawImage(1, 1, 8, {5})}, h);
  // Point image 0 past the end.
  TFileStream f(dir / "x.data", TFileMode::ReadWrite);
  const TPackDataHeader back = ReadDataHeader(f);
  // 1 << 20 lies far beyond the end of this one-pixel file, so BlockSize cannot read a record
  // there.
  const std::int32_t far = 1 << 20;
  f.Seek(back.IndexOffSet);
  f.WriteValue(far);
  f.Flush();
  TLibraryFile lib(dir / "x.data", kTestRecordKey);
  EXPECT_THROW(lib.BlockSize(0), std::runtime_error);
  EXPECT_THROW(TLibraryFile(dir / "missing.wzl", kTestRecordKey), std::runtime_error);
  // Opening a missing file throws, and so does opening a file whose extension is neither WZL nor
  // DATA.
  EXPECT_THROW(TLibraryFile(dir / "x.txt", kTestRecordKey), std::runtime_error);
}

TEST(Synthesis, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir dir;
  TSynthOptions o;
  o.Format = wDATA;
  o.Images = 40;
  o.Encrypt = true;
  o.RecordKey = kTestRecordKey;
  SynthesizeLibrary(dir / "1.data", o);
  SynthesizeLibrary(dir / "2.data", o);
  // The first two runs used the default seed, and only this third run changes it.
  o.Seed = 2;
  SynthesizeLibrary(dir / "3.data", o);
  EXPECT_EQ(testing::ReadFile(dir / "1.data"), testing::ReadFile(dir / "2.data"));
  EXPECT_NE(testing::ReadFile(dir / "1.data"), testing::ReadFile(dir / "3.data"));
  o.Format = wWZL;
  // WZL with Encrypt set is refused with invalid_argument, and no file is created.
  EXPECT_THROW(SynthesizeLibrary(dir / "4.wzl", o), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir / "4.wzl"));
}

}  // namespace
}  // namespace brevlin
