// The stored form of a picture property's data (`Picture.Data`): a short string with the
// graphic's class name, then the graphic's bytes. TBitmap and TJPEGImage put an int32 size
// in front of the BMP or JPEG file; TPngImage and TGIFImage store the PNG or GIF file to
// the end of the value (some writers put a size in front of those too).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/bytes.h"

namespace brevlin::skin {

enum class PictureKind { Bitmap, Png, Gif, Jpeg };

// The kind of an image file by its signature, or nothing.
std::optional<PictureKind> DetectPictureKind(std::span<const std::uint8_t> file);

std::string_view PictureClassName(PictureKind kind);  // TBitmap, TPngImage, TGIFImage, TJPEGImage
std::string_view PictureExtension(PictureKind kind);  // bmp, png, gif, jpg

// The stored data of an image file (as the usual writers lay it out).
Bytes EncodePictureData(PictureKind kind, std::span<const std::uint8_t> file);

// The image file inside stored data: nothing when the class name is not one of the four,
// a size does not match, or the file's signature does not fit its class.
struct PictureFile {
  PictureKind kind;
  std::span<const std::uint8_t> file;  // inside the data given
};
std::optional<PictureFile> DecodePictureData(std::span<const std::uint8_t> data);

}  // namespace brevlin::skin
