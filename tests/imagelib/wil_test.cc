/*
 * Tests the package image library against data files written by the fixture. It covers how each
 * stored pixel format decodes under the transparency rules, and how sizes, offsets and data sizes
 * come from the index. It also checks that an enciphered file opens only with the password
 * registered for its upper-cased path, and that cut-short files give empty entries. A micro-client
 * library whose file is missing asks for a download. PackageImagesTest sends the shared manager's
 * debug log into debug_ and opens libraries through Open.
 */
#include "imagelib/wil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "base/text.h"
#include "data_fixture.h"
#include "imagelib/imagelib_state.h"
#include "imagelib/path_names.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace brevlin::WIL {
namespace {

using ::testing::HasSubstr;
using testing::kTestRecordKey;
using testing::RawImage;
using testing::TempDir;
using testing::TFixtureImage;
using testing::WriteDataLibrary;

using Rgba = std::array<int, 4>;

// Returns the pixel's four channels in stored order as ints, so failures print numbers rather than
// chars.
Rgba At(const TRgbaImage& img, int x, int y) {
  const auto* p = img.Pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Encodes the pixels as PNG in memory: stb calls the lambda with each chunk, ctx points at out,
// and the row stride is w * channels with no padding.
std::vector<std::uint8_t> Png(int w, int h, int channels, const std::vector<std::uint8_t>& px) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, channels, px.data(), w * channels);
  return out;
}

TFixtureImage PngImage(int w, int h, int channels, const std::vector<std::uint8_t>& px) {
  TFixtureImage img;
  img.Width = static_cast<std::uint16_t>(w);
  img.Height = static_cast<std::uint16_t>(h);
  img.ImageFormat = 2;
  img.Data = Png(w, h, channels, px);
  return img;
}

class PackageImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageLibs().Libraries.SetDebugLog([this](std::string_view t) { debug_.emplace_back(t); });
  }

  // Calls SetFileName before Initialize; passwords and part info must be registered with the
  // manager before this runs, as the tests do.
  std::unique_ptr<TWMPackageImages> Open(const std::filesystem::path& path) {
    auto lib = std::make_unique<TWMPackageImages>(kTestRecordKey);
    lib->SetFileName(PathToUtf8(path));
    lib->Initialize();
    return lib;
  }

  TempDir dir_;
  std::vector<std::string> debug_;
  testing::FreshProcess process_;
};

// One image per stored pixel format, each 2x2 with a transparent first pixel.
TEST_F(PackageImagesTest, DecodesEveryPixelFormatWithTheTransparencyRules) {
  const std::vector<TFixtureImage> images = {
      RawImage(2, 2, 8, {0, 16, 231, 9}),
      RawImage(2, 2, 16, {0x00, 0x00, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}),
      RawImage(2, 2, 24, {0, 0, 0, 255, 0, 0, 0, 255, 0, 10, 20, 30}),
      RawImage(2, 2, 32, {1, 2, 3, 0, 255, 0, 0, 128, 0, 0, 0, 255, 9, 8, 7, 6}),
      PngImage(2, 2, 4, {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 1, 2, 3, 40}),
      PngImage(2, 1, 3, {0, 0, 0, 7, 8, 9}),
  };
  TPackDataHeader h;
  h.IndexOffSet = -1;
  WriteDataLibrary(dir_ / "pix.data", images, h);
  auto lib = Open(dir_ / "pix.data");
  ASSERT_TRUE(lib->Initialized());
  ASSERT_EQ(lib->ImageCount(), 6);

  struct Case {
    int image, x, y;
    Rgba want;
  };
  // Worked cases. In the 8-bit image, index 0 becomes transparent black, while 16 and 231 give
  // opaque black and white, matching BuiltinPalette below. In the 16-bit image, little-endian
  // 0xF800, 0x07E0 and 0x001F give red, green and blue. The 24-bit image is stored B,G,R, so
  // {10,20,30} reads as {30,20,10}. In the 32-bit image alpha is kept as stored, so {1,2,3,0}
  // gives {3,2,1,0}. PNG pixels keep their own alpha, so black in an RGB PNG stays opaque.
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0, 0}},     {0, 1, 0, {0, 0, 0, 255}},   {0, 0, 1, {255, 255, 255, 255}},
      {0, 1, 1, {255, 0, 0, 255}}, {1, 0, 0, {0, 0, 0, 0}},     {1, 1, 0, {255, 0, 0, 255}},
      {1, 0, 1, {0, 255, 0, 255}}, {1, 1, 1, {0, 0, 255, 255}}, {2, 0, 0, {0, 0, 0, 0}},
      {2, 1, 0, {0, 0, 255, 255}}, {2, 0, 1, {0, 255, 0, 255}}, {2, 1, 1, {30, 20, 10, 255}},
      {3, 0, 0, {3, 2, 1, 0}},     {3, 1, 0, {0, 0, 255, 128}}, {3, 1, 1, {7, 8, 9, 6}},
      {4, 0, 0, {255, 0, 0, 10}},  {4, 1, 1, {1, 2, 3, 40}},    {5, 0, 0, {0, 0, 0, 255}},
      {5, 1, 0, {7, 8, 9, 255}},
  };
  for (const Case& c : cases) {
    TDXImage* img = lib->GetImage(c.image);
    ASSERT_NE(img, nullptr) << c.image;
    ASSERT_TRUE(img->Surface);
    EXPECT_EQ(At(*img->Surface, c.x, c.y), c.want) << "image " << c.image << " at " << c.x << "," << c.y;
  }
}

TEST_F(PackageImagesTest, SizesOffsetsAndDataSizes) {
  TFixtureImage a = RawImage(3, 4, 8, std::vector<std::uint8_t>(12, 1));
  a.OffsetX = -7;
  a.OffsetY = 300;
  TFixtureImage empty;
  empty.Empty = true;
  TPackDataHeader h;
  h.IndexOffSet = -1;
  const auto entries = WriteDataLibrary(dir_ / "s.data", {a, empty}, h);
  auto lib = Open(dir_ / "s.data");
  int w, hh, x, y;
  // Takes a file position such as entries[0], not an image number; ReadImageSize(0) reads position
  // 0, where there is no image, and gives 0 x 0.
  lib->ReadImageSizeAndOffset(entries[0], w, hh, x, y);
  EXPECT_EQ(std::tuple(w, hh, x, y), std::tuple(3, 4, -7, 300));
  lib->ReadImageSize(0, w, hh);
  EXPECT_EQ(std::tuple(w, hh), std::tuple(0, 0));
  // Image 0's data size is 14 bytes more than its pixel data in this unenciphered file.
  EXPECT_EQ(lib->GetImgDataSize(0), 14 + static_cast<std::int64_t>(a.Data.size()));
  // Image 1 is the empty entry, while -1 and 2 are out of range; each gives index 0 and size 0,
  // and GetImage(1) returns null.
  for (std::int32_t i : {-1, 1, 2}) {
    EXPECT_EQ(lib->GetIndex(i), 0) << i;
    EXPECT_EQ(lib->GetImgDataSize(i), 0) << i;
  }
  EXPECT_EQ(lib->GetImage(1), nullptr);
}

TEST_F(PackageImagesTest, EncipheredLibraryWithTheRightPassword) {
  const std::vector<TFixtureImage> images = {RawImage(1, 1, 24, {1, 2, 3}), RawImage(2, 1, 8, {4, 5})};
  TPackDataHeader h;
  h.XVersion = 1;
  h.IndexOffSet = -1;
  h.Password.Assign("open sesame");
  const auto entries = WriteDataLibrary(dir_ / "enc.data", images, h);
  // The password is keyed by the upper-cased UTF-8 path, so it must be set before Open.
  ImageLibs().Libraries.SetPassWord(UpperAscii(PathToUtf8(dir_ / "enc.data")), "open sesame");
  auto lib = Open(dir_ / "enc.data");
  ASSERT_TRUE(lib->Initialized());
  EXPECT_TRUE(lib->IsEncrypt());
  EXPECT_EQ(At(*lib->GetImage(0)->Surface, 0, 0), (Rgba{3, 2, 1, 255}));
  // Sizes come from the distance to the next block; the last block ends at the index.
  EXPECT_EQ(lib->GetImgDataSize(0), entries[1] - entries[0]);
  // The last image has no next block, so its size runs up to IndexOffSet; here that is 22 bytes
  // more than its pixel data.
  EXPECT_EQ(lib->GetImgDataSize(1), lib->DataHeader().IndexOffSet - entries[1]);
  EXPECT_EQ(lib->GetImgDataSize(1), 22 + static_cast<std::int64_t>(images[1].Data.size()));
}

TEST_F(PackageImagesTest, WrongPasswordLeavesTheLibraryUninitialisedAndSaysWhy) {
  TPackDataHeader h;
  h.XVersion = 1;
  h.IndexOffSet = -1;
  h.Password.Assign("right");
  WriteDataLibrary(dir_ / "pw.data", {RawImage(1, 1, 8, {1})}, h);
  const std::string path = PathToUtf8(dir_ / "pw.data");
  ImageLibs().Libraries.SetPassWord(UpperAscii(path), "wrong");
  auto lib = Open(dir_ / "pw.data");
  EXPECT_FALSE(lib->Initialized());
  // An uninitialised library reports -1 images, not 0.
  EXPECT_EQ(lib->ImageCount(), -1);
  EXPECT_THAT(debug_, ::testing::Contains("文件:" + path + " ,密码:wrong 不对,正确的密码是:right"));
}

TEST_F(PackageImagesTest, ZeroIndexOffsetReadsTheIndexFrom72) {
  TPackDataHeader h;
  h.IndexOffSet = 0;
  WriteDataLibrary(dir_ / "z.data", {RawImage(1, 1, 8, {1}), RawImage(1, 1, 8, {2})}, h);
  auto lib = Open(dir_ / "z.data");
  ASSERT_TRUE(lib->Initialized());
  const auto bytes = testing::ReadFile(dir_ / "z.data");
  for (int i = 0; i < 2; ++i) {
    std::int32_t want;
    // With IndexOffSet 0, the index is read from byte 72, one 4-byte position per image.
    std::memcpy(&want, bytes.data() + 72 + 4 * i, 4);
    EXPECT_EQ(lib->GetIndex(i), want);
  }
}

TEST_F(PackageImagesTest, IndexCutShortGivesEmptyImagesAndDataPastTheEndIsNotDecoded) {
  TPackDataHeader h;
  h.IndexOffSet = -1;
  const auto entries =
      WriteDataLibrary(dir_ / "cut.data", {RawImage(1, 1, 8, {1}), RawImage(1, 1, 8, {2}), RawImage(1, 1, 8, {3})}, h);
  // Drop the last index entry and a half.
  const auto size = std::filesystem::file_size(dir_ / "cut.data");
  // Cutting 6 bytes drops the last 4-byte index entry and half of the one before, so only entry 0
  // survives whole while ImageCount still reports 3.
  std::filesystem::resize_file(dir_ / "cut.data", size - 6);
  auto lib = Open(dir_ / "cut.data");
  EXPECT_EQ(lib->ImageCount(), 3);
  EXPECT_EQ(lib->GetIndex(0), entries[0]);
  EXPECT_EQ(lib->GetIndex(1), 0);
  EXPECT_EQ(lib->GetIndex(2), 0);

  // A record whose data run past the end of the file gets no pixels: index at 96, the
  // record at 100 announces 1000 bytes of data, the file ends after 3 of them.
  {
    // Writes the file by hand: a header for one image with its index at 96, index entry 100, then
    // a record that claims 1000 data bytes but is followed by only 3.
    TFileStream f(dir_ / "short.data", TFileMode::Create);
    TPackDataHeader sh;
    sh.ImageCount = 1;
    sh.IndexOffSet = 96;
    WriteDataHeader(f, sh);
    f.WriteValue(std::int32_t{100});
    TDataImageInfo info;
    info.Width = info.Height = 4;
    info.BitCount = 32;
    info.DataLen = 1000;
    f.WriteValue(info);
    f.Write("abc", 3);
    f.Flush();
  }
  auto shortLib = Open(dir_ / "short.data");
  ASSERT_EQ(shortLib->GetIndex(0), 100);
  int w = 0, hh = 0;
  // The width still comes from the record header, even though the pixel data is cut short.
  shortLib->ReadImageSize(100, w, hh);
  EXPECT_EQ(w, 4);
  TDXImage img;
  // Decoding leaves Surface empty instead of reading past the end of the file.
  shortLib->DecodeImage(100, img);
  EXPECT_FALSE(img.Surface);
}

TEST_F(PackageImagesTest, InitializeErrorsAndTheMicroClientDownloadRequest) {
  TWMPackageImages unnamed(kTestRecordKey);
  // The inner catch checks the exact message and then rethrows, so EXPECT_THROW still sees the
  // EWilError.
  EXPECT_THROW(
      {
        try {
          unnamed.Initialize();
        } catch (const EWilError& e) {
          EXPECT_STREQ(e.what(), "FileName not assigned..");
          throw;
        }
      },
      EWilError);

  TWMImages plain;
  plain.SetFileName(PathToUtf8(dir_ / "none.wzl"));
  // A plain library whose file is missing throws as well.
  EXPECT_THROW(plain.Initialize(), EWilError);

  const std::string missing = PathToUtf8(dir_ / "mini.data");
  TWMPackageImages mini(kTestRecordKey);
  mini.SetFileName(missing);
  // A library created through the micro-client needs part info registered under its upper-cased
  // path; without it, Initialize throws.
  mini.MiniCreate = true;
  mini.Important = true;
  try {
    mini.Initialize();
    ADD_FAILURE() << "a micro-client library without part bookkeeping must fail";
  } catch (const EWilError& e) {
    EXPECT_THAT(e.what(), HasSubstr("通过微端建立还没有找到微端信息描述 :"));
  }
  TImageFilePartInfoLite parts;
  ImageLibs().Libraries.SetPartInfo(UpperAscii(missing), &parts);
  std::vector<std::tuple<std::string, int, bool>> asked;
  ImageLibs().Libraries.OnAddDownloadImage = [&](const std::string& f, std::int32_t i, bool imp) {
    asked.emplace_back(f, i, imp);
  };
  // Once part info and a handler are set, the missing file yields one important download request
  // for image 0, and the library stays uninitialised.
  mini.Initialize();
  EXPECT_FALSE(mini.Initialized());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::tuple(missing, 0, true));
}

TEST_F(PackageImagesTest, ReloadPicksUpImagesWrittenMeanwhile) {
  TPackDataHeader h;
  h.IndexOffSet = -1;
  WriteDataLibrary(dir_ / "r.data", {RawImage(1, 1, 8, {1})}, h);
  auto lib = Open(dir_ / "r.data");
  EXPECT_EQ(lib->ImageCount(), 1);
  WriteDataLibrary(dir_ / "r.data", {RawImage(1, 1, 8, {1}), RawImage(1, 1, 8, {2})}, h);
  // ReLoad rereads the file, so the second image written meanwhile shows up in the count and the
  // index.
  lib->ReLoad();
  EXPECT_EQ(lib->ImageCount(), 2);
  EXPECT_GT(lib->GetIndex(1), 0);
}

TEST_F(PackageImagesTest, MemoryCountFollowsTheIndexAndDecodedImages) {
  TPackDataHeader h;
  h.IndexOffSet = -1;
  WriteDataLibrary(dir_ / "m.data", {RawImage(2, 2, 8, {1, 2, 3, 4}), RawImage(1, 1, 8, {2})}, h);
  // MemSize is a static total over all libraries, so only the difference from this value is
  // checked.
  const std::int64_t before = TWMImages::MemSize();
  {
    auto lib = Open(dir_ / "m.data");
    // After Open the total grows by 8 bytes for two 4-byte index entries. Decoding the 2x2 image 0
    // adds 16 and then 12 more. Destroying the library returns all of it.
    EXPECT_EQ(TWMImages::MemSize() - before, 8);
    lib->GetImage(0);
    EXPECT_EQ(TWMImages::MemSize() - before, 8 + 16 + 12);
  }
  EXPECT_EQ(TWMImages::MemSize(), before);
}

TEST(Palette, BuiltinPaletteLayout) {
  const auto& p = BuiltinPalette();
  EXPECT_EQ(p[15], (TPaletteEntry{255, 255, 255}));
  EXPECT_EQ(p[16], (TPaletteEntry{0, 0, 0}));
  // The expected entries fit index 16 + 36r + 6g + b with steps of 51, so r=5, g=2, b=1 gives 255,
  // 102, 51; from 232 the entries are greys running from 8 up to 238 at 255.
  EXPECT_EQ(p[16 + 36 * 5 + 6 * 2 + 1], (TPaletteEntry{255, 102, 51}));
  EXPECT_EQ(p[231], (TPaletteEntry{255, 255, 255}));
  EXPECT_EQ(p[232], (TPaletteEntry{8, 8, 8}));
  EXPECT_EQ(p[255], (TPaletteEntry{238, 238, 238}));
}

}  // namespace
}  // namespace brevlin::WIL
