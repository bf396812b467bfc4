// Stored picture data: each class lays out its file as the usual writers do, and the
// decoder takes only data whose class, size and signature agree (the skin builder hands
// the file it finds to the image decoders).
#include <gtest/gtest.h>

#include <string>

#include "ui/skin/picture_data.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;

// Each sample is a file signature followed by "rest", so kPng is 12 bytes, kGif 11, kJpeg 8 and
// kBmp 7. The size bytes in the cases below are these lengths as little-endian int32.
const std::string kPng = "\x89PNG\r\n\x1A\nrest"s;
const std::string kGif = "GIF89a-rest"s;
const std::string kJpeg = "\xFF\xD8\xFF\xE0rest"s;
const std::string kBmp = "BM-rest"s;

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The lead byte of each stored form is the class name's length, for example 9 for TPngImage. PNG
// and GIF store the file right after the name, while bitmap and JPEG put the file's size in front
// of it, 7 and 8 here.
TEST(PictureData, EachClassStoresItsFileInItsLayout) {
  struct Case {
    PictureKind kind;
    const std::string& file;
    std::string stored;
  };
  const Case cases[] = {
      {PictureKind::Png, kPng, "\x09TPngImage"s + kPng},
      {PictureKind::Gif, kGif, "\x09TGIFImage"s + kGif},
      {PictureKind::Bitmap, kBmp, "\x07TBitmap\x07\x00\x00\x00"s + kBmp},
      {PictureKind::Jpeg, kJpeg, "\x0ATJPEGImage\x08\x00\x00\x00"s + kJpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(DetectPictureKind(AsBytes(c.file)), c.kind);
    EXPECT_EQ(Str(EncodePictureData(c.kind, AsBytes(c.file))), c.stored);
    const auto decoded = DecodePictureData(AsBytes(c.stored));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, c.kind);
    EXPECT_EQ(std::string(decoded->file.begin(), decoded->file.end()), c.file);
  }
}

// A size in front of a PNG or GIF is accepted when it matches the file (12 and 11 bytes). A bitmap
// must carry a size, and it must equal the file length, so 9 against 7 fails.
TEST(PictureData, DecoderTakesOnlyDataWhoseClassSizeAndSignatureAgree) {
  struct Case {
    const char* label;
    std::string stored;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"PNG with a matching size in front", "\x09TPngImage\x0C\x00\x00\x00"s + kPng, kPng},
      {"GIF with a matching size in front", "\x09TGIFImage\x0B\x00\x00\x00"s + kGif, kGif},
      {"bitmap without its size", "\x07TBitmap"s + kBmp, std::nullopt},
      {"bitmap with a wrong size", "\x07TBitmap\x09\x00\x00\x00"s + kBmp, std::nullopt},
      {"class that is not a picture", "\x05TIcon"s + kPng, std::nullopt},
      {"class and signature disagree", "\x09TPngImage"s + kGif, std::nullopt},
      {"class name cut short", "\x09TPng"s, std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto decoded = DecodePictureData(AsBytes(c.stored));
    ASSERT_EQ(decoded.has_value(), c.file.has_value());
    if (decoded) {
      EXPECT_EQ(std::string(decoded->file.begin(), decoded->file.end()), *c.file);
    }
  }
  // Detection needs the whole signature: GIF88a differs from the accepted GIF89a sample, and the
  // first four PNG bytes alone are refused.
  EXPECT_FALSE(DetectPictureKind(AsBytes("GIF88a"s)));
  EXPECT_FALSE(DetectPictureKind(AsBytes("\x89PNG"s)));
}

}  // namespace
}  // namespace brevlin::skin
