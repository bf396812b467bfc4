/*
 * Tests the version package loader: packages are built with the fixture's encoders, loaded from
 * memory streams or a file, then queried for libraries by name, part ranges and states, sound
 * extensions and data headers. Each test builds its own TMiniResFilePackage. A load with the wrong
 * password empties the package, while malformed bytes throw and leave the earlier contents in
 * place. kLibs and kFiles are shared inputs: a WZL library of 250 images in three parts, a data
 * library of 10 images, and four plain files.
 */
#include "mini/mini_res_file_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "crypto/md5.h"
#include "mini_fixture.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

// Wraps the bytes in a memory stream so a package can be loaded through its stream path.
TMemoryStream Stream(std::vector<std::uint8_t> bytes) { return TMemoryStream(std::move(bytes)); }

// Any exception from the load reaches the calling test unchanged.
void Load(TMiniResFilePackage& p, const std::vector<std::uint8_t>& bytes, const std::string& password) {
  TMemoryStream s = Stream(bytes);
  p.LoadPackageFromStream(s, password);
}

// Ends 99, 199 and 249 split the 250 images into parts 0..99, 100..199 and 200..249. The name is
// written with a backslash, but lookups below expect the forward-slash form back.
const std::vector<TPackageLibraryEntry> kLibs = {WzlLibrary("Data\\Vorgue.wzl", 250, {99, 199, 249}),
                                                 DataLibrary("Data/Items.data", 10, {9})};
// Sound 2 exists as both .mp3 and .wav so that the lookup order can be tested; sound 1 exists only
// as .OGG.
const std::vector<TPackageFileEntry> kFiles = {
    {"Wav/1.OGG", "aa"}, {"Wav/2.mp3", "bb"}, {"Wav/2.wav", "cc"}, {"Config/Map.ini", "dd"}};

TEST(VersionPackage, RightPasswordMakesEveryLibraryReachable) {
  TMiniResFilePackage p;
  // An empty package reports its password check as passing before anything is loaded.
  EXPECT_TRUE(p.CheckPassword());
  Load(p, Package(kLibs, kFiles, "secret"), "secret");
  ASSERT_TRUE(p.Inited());
  EXPECT_EQ(p.PassWordMD5(), Md5Hex(AsBytes("secret")));
  // Each name reaches the same library: case and slash direction don't matter, and neither does a
  // .data extension, a missing extension or .wzl7.
  for (const char* name :
       {"Data/Vorgue.wzl", "data\\vorgue.WZL", "DATA/VORGUE.data", "Data/Vorgue", "Data/Vorgue.wzl7"}) {
    TImageFilePartInfo* info = nullptr;
    ASSERT_TRUE(p.TryGetImagePartInfo(TResName(name), info)) << name;
    EXPECT_EQ(info->FileName(), "Data/Vorgue.wzl");
    EXPECT_EQ(info->Format(), wWZL);
  }
  TImageFilePartInfo* info = nullptr;
  EXPECT_FALSE(p.TryGetImagePartInfo(TResName("Data/Other.wzl"), info));
  // A failed lookup leaves the out pointer null.
  EXPECT_EQ(info, nullptr);
  EXPECT_TRUE(p.IncludeFile(TResName("config\\map.INI")));
  // Libraries are listed among the files under their name exactly as stored.
  EXPECT_EQ(p.FileMD5().at("Data/Vorgue.wzl"), "0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(p.IncludeFile(TResName("Config/Other.ini")));
  std::vector<std::string> names;
  p.EachImage([&](const std::string& n, TImageFilePartInfo&) { names.push_back(n); });
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("Data/Vorgue.wzl", "Data/Items.data"));
}

TEST(VersionPackage, WrongPasswordEmptiesThePackage) {
  TMiniResFilePackage p;
  Load(p, Package(kLibs, kFiles, "secret"), "secret");
  ASSERT_TRUE(p.Inited());
  // The password differs only in case; the load does not throw, but the package is cleared.
  Load(p, Package(kLibs, kFiles, "secret"), "Secret");
  EXPECT_FALSE(p.Inited());
  EXPECT_TRUE(p.FileMD5().empty());
  TImageFilePartInfo* info = nullptr;
  EXPECT_FALSE(p.TryGetImagePartInfo(TResName("Data/Vorgue.wzl"), info));
}

TEST(VersionPackage, PartRangesAndStates) {
  TMiniResFilePackage p;
  Load(p, Package(kLibs, {}, "pw"), "pw");
  TImageFilePartInfo* info = nullptr;
  ASSERT_TRUE(p.TryGetImagePartInfo(TResName("Data/Vorgue.wzl"), info));
  EXPECT_EQ(info->ImageCount(), 250);
  EXPECT_EQ(info->PartCount(), 3);
  // Each part starts one past the previous part's end, and the first part starts at 0.
  const std::pair<std::int32_t, std::int32_t> want[] = {{0, 99}, {100, 199}, {200, 249}};
  for (int part = 0; part < 3; ++part) {
    std::int32_t s = -1, e = -1;
    ASSERT_TRUE(info->GetPartIndex(part, s, e));
    EXPECT_EQ(std::pair(s, e), want[part]);
    EXPECT_EQ(info->GetPartState(part), psEmpty);
  }
  std::int32_t s, e;
  EXPECT_FALSE(info->GetPartIndex(3, s, e));
  EXPECT_FALSE(info->GetPartIndex(-1, s, e));
  // Index 250 is one past the last image and -1 is before the first; both map to part -1.
  for (auto [index, part] : {std::pair{0, 0}, {99, 0}, {100, 1}, {150, 1}, {249, 2}, {250, -1}, {-1, -1}}) {
    EXPECT_EQ(info->GetIndexPart(index), part) << index;
  }
  EXPECT_EQ(info->GetPartState(3), psError);
  EXPECT_EQ(info->GetPartState(-1), psError);
  info->SetPartStat(1, PsMerge);
  info->SetPartStat(7, PsOk);
  EXPECT_EQ(info->GetPartState(1), PsMerge);
  info->SetPartRequestTime(2, 1234);
  info->SetPartRequestTime(70000, 1);
  EXPECT_EQ(info->GetPartRequestTime(2), 1234u);
  const std::uint32_t before = platform::TickCount();
  // Part 3 does not exist, and its request time comes back as a tick count within a second of now.
  const std::uint32_t answered = info->GetPartRequestTime(3);
  EXPECT_LE(platform::TicksSince(before, answered), 1000u);
}

TEST(VersionPackage, SoundsResolveToTheExtensionTheSiteHas) {
  TMiniResFilePackage p;
  Load(p, Package({}, kFiles, "pw"), "pw");
  // Wav/1 is stored only as .OGG, so asking for it as .wav or as .mp3 both give sfOgg.
  EXPECT_EQ(p.IncludeSoundFile(TResName("Wav/1.wav")), sfOgg);
  EXPECT_EQ(p.IncludeSoundFile(TResName("wav\\1.mp3")), sfOgg);
  EXPECT_EQ(p.IncludeSoundFile(TResName("Wav/2.ogg")), sfWav);  // .wav is looked up first
  EXPECT_EQ(p.IncludeSoundFile(TResName("Wav/3.wav")), sfNone);
}

TEST(VersionPackage, DataLibraryCarriesItsEncodedHeader) {
  TPackDataHeader h;
  h.Title.Assign("Items");
  h.IndexOffSet = 4242;
  h.XVersion = 1;
  h.Password.Assign("pw17");
  TMiniResFilePackage p;
  Load(p, Package({DataLibrary("Data/Items.data", 10, {4, 9}, h)}, {}, "pw"), "pw");
  TImageFilePartInfo* info = nullptr;
  ASSERT_TRUE(p.TryGetImagePartInfo(TResName("Data/Items.DATA"), info));
  EXPECT_EQ(info->Format(), wDATA);
  TMemoryStream s;
  info->writeDataHeader(s);
  // The encoded data header is 96 bytes, and reading it back gives the fields set above, with
  // ImageCount taken from the library.
  ASSERT_EQ(s.Size(), 96);
  const TPackDataHeader back = ReadDataHeader(s);
  EXPECT_EQ(std::string(back.Title.View()), "Items");
  EXPECT_EQ(+back.ImageCount, 10);
  EXPECT_EQ(+back.IndexOffSet, 4242);
  EXPECT_EQ(std::string(back.Password.View()), "pw17");
}

TEST(VersionPackage, UnknownFormatMarkKeepsAnEmptyLibrary) {
  std::vector<std::uint8_t> block = MakePartInfoBlock(wWZL, "x", 10, std::vector<std::int32_t>{9});
  // Flipping the first byte of the block spoils its format mark, so the library still loads but as
  // wNone, with no images or parts.
  block[0] ^= 0xFF;
  TMiniResFilePackage p;
  Load(p, Package({{"Data/Odd.wzl", block}}, {}, "pw"), "pw");
  TImageFilePartInfo* info = nullptr;
  ASSERT_TRUE(p.TryGetImagePartInfo(TResName("Data/Odd.wzl"), info));
  EXPECT_EQ(info->Format(), wNone);
  EXPECT_EQ(info->ImageCount(), 0);
  EXPECT_EQ(info->PartCount(), 0);
  EXPECT_EQ(info->GetIndexPart(0), -1);
}

// Every malformed package is refused and the package keeps what it had.
TEST(VersionPackage, MalformedPackagesAreRejectedAndChangeNothing) {
  const std::string pwText = EncryptString(Md5Hex(AsBytes("pw")), TextKey());
  // Builds an uncompressed package body carrying the encrypted password text for "pw", so that
  // each case is faulty only where its name says.
  auto body = [&](std::vector<TPackageLibraryEntry> libs) { return EncodePackageBody(libs, {}, pwText); };
  std::vector<std::uint8_t> hugeLibCount = body({});
  // Setting the first two bytes to 0xFF makes the library count run past the data.
  hugeLibCount[0] = 0xFF;
  hugeLibCount[1] = 0xFF;
  std::vector<std::uint8_t> cutName = body({WzlLibrary("Data/A.wzl", 10, {9})});
  // Cutting the body to 12 bytes ends it partway through the library name.
  cutName.resize(12);
  std::vector<std::uint8_t> hugePartCount = MakePartInfoBlock(wWZL, "x", 1000, std::vector<std::int32_t>{999});
  hugePartCount[40] = 0xFF;  // part count 255 with one end stored
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packed;
  };
  // Every case except "not zlib" inflates correctly, so its fault lies in the structure. The last
  // case is a whole package in which a library name matches a file name once case and slashes are
  // ignored.
  const Case cases[] = {
      {"not zlib", {1, 2, 3, 4, 5}},
      {"ends run backwards", ZlibCompress(body({WzlLibrary("Data/A.wzl", 100, {49, 30, 99})}))},
      {"end past the images", ZlibCompress(body({WzlLibrary("Data/A.wzl", 100, {49, 100})}))},
      {"part count beyond the data", ZlibCompress(body({{"Data/A.wzl", hugePartCount}}))},
      {"more parts than images", ZlibCompress(body({WzlLibrary("Data/A.wzl", 1, {0, 1})}))},
      {"image count too large", ZlibCompress(body({WzlLibrary("Data/A.wzl", kMaxLibraryImages + 1, {})}))},
      {"negative image count", ZlibCompress(body({WzlLibrary("Data/A.wzl", -5, {})}))},
      {"library count beyond the data", ZlibCompress(hugeLibCount)},
      {"name cut short", ZlibCompress(cutName)},
      {"library also listed as a file",
       Package({WzlLibrary("DATA/DUP.WZL", 10, {9})}, {{"Data/Dup.wzl", "md5"}}, "pw")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMiniResFilePackage p;
    // Each case starts from a good load, so that the checks can show the earlier contents survive
    // the throw.
    Load(p, Package(kLibs, kFiles, "pw"), "pw");
    const auto filesBefore = p.FileMD5();
    TMemoryStream s(c.packed);
    EXPECT_ANY_THROW(p.LoadPackageFromStream(s, "pw"));
    EXPECT_TRUE(p.Inited());
    EXPECT_EQ(p.FileMD5(), filesBefore);
  }
}

TEST(VersionPackage, FromFileDoesNothingWhenTheFileIsMissing) {
  TempDir dir;
  TMiniResFilePackage p;
  // A missing file throws nothing and leaves the package uninitialised.
  p.LoadPackageFromFile(dir / "MiniVer.dat", "pw");
  EXPECT_FALSE(p.Inited());
  const auto bytes = Package(kLibs, kFiles, "pw");
  dir.Write("MiniVer.dat", std::string(bytes.begin(), bytes.end()));
  p.LoadPackageFromFile(dir / "MiniVer.dat", "pw");
  EXPECT_TRUE(p.Inited());
}

}  // namespace
}  // namespace brevlin
