/*
 * Converts between the stored form of a picture property and the image file inside it.
 * EncodePictureData writes a length-prefixed class name, then a four-byte little-endian size for
 * bitmaps and JPEGs, then the file. DecodePictureData walks the same layout back and accepts it
 * only when the file's signature matches the class named.
 */
#include "ui/skin/picture_data.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace brevlin::skin {

namespace {

// The order in which DecodePictureData tries the class names.
constexpr std::array<PictureKind, 4> kKinds{PictureKind::Bitmap, PictureKind::Png, PictureKind::Gif, PictureKind::Jpeg};

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool SizeInFront(PictureKind kind) { return kind == PictureKind::Bitmap || kind == PictureKind::Jpeg; }

// Little-endian read of the first four bytes; callers make sure four are there.
std::uint32_t U32(std::span<const std::uint8_t> b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

std::optional<PictureKind> DetectPictureKind(std::span<const std::uint8_t> file) {
  if (StartsWith(file, "\x89PNG\r\n\x1A\n")) return PictureKind::Png;
  if (StartsWith(file, "GIF87a") || StartsWith(file, "GIF89a")) return PictureKind::Gif;
  if (StartsWith(file, "\xFF\xD8\xFF")) return PictureKind::Jpeg;
  if (StartsWith(file, "BM")) return PictureKind::Bitmap;
  return std::nullopt;
}

std::string_view PictureClassName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bitmap:
      return "TBitmap";
    case PictureKind::Png:
      return "TPngImage";
    case PictureKind::Gif:
      return "TGIFImage";
    case PictureKind::Jpeg:
      return "TJPEGImage";
  }
  return {};
}

std::string_view PictureExtension(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bitmap:
      return "bmp";
    case PictureKind::Png:
      return "png";
    case PictureKind::Gif:
      return "gif";
    case PictureKind::Jpeg:
      return "jpg";
  }
  return {};
}

Bytes EncodePictureData(PictureKind kind, std::span<const std::uint8_t> file) {
  const std::string_view name = PictureClassName(kind);
  const std::size_t size_at = 1 + name.size();
  // Example: Bitmap's 7-letter name puts the size at 8 and the file at 12. Png's 9-letter name
  // puts both at 10, so no size is written.
  const std::size_t file_at = size_at + (SizeInFront(kind) ? 4 : 0);
  // Sized once and copied into: GCC 12 misreads appends to a short vector at -O2 and -O3.
  Bytes out(file_at + file.size());
  out[0] = static_cast<std::uint8_t>(name.size());
  std::memcpy(out.data() + 1, name.data(), name.size());
  for (std::size_t i = size_at; i < file_at; ++i)
    out[i] = static_cast<std::uint8_t>(file.size() >> (8 * (i - size_at)));
  if (!file.empty()) std::memcpy(out.data() + file_at, file.data(), file.size());
  return out;
}

std::optional<PictureFile> DecodePictureData(std::span<const std::uint8_t> data) {
  // The empty check comes first, so size() - 1 cannot wrap; then the name's length byte must fit
  // in the bytes that remain.
  if (data.empty() || data.size() - 1 < data[0]) return std::nullopt;
  const std::string_view name(reinterpret_cast<const char*>(data.data() + 1), data[0]);
  const auto kind =
      std::find_if(kKinds.begin(), kKinds.end(), [&](PictureKind k) { return PictureClassName(k) == name; });
  if (kind == kKinds.end()) return std::nullopt;
  std::span<const std::uint8_t> rest = data.subspan(1 + name.size());
  // A size counts only when it equals the number of bytes after it; Bitmap and JPEG must have one.
  const bool sized = rest.size() >= 4 && U32(rest) == rest.size() - 4;
  if (SizeInFront(*kind) && !sized) return std::nullopt;
  // For PNG and GIF, the four bytes are skipped only when what follows carries the right
  // signature; otherwise they are read as the start of the file itself.
  if (sized && DetectPictureKind(rest.subspan(4)) == *kind) rest = rest.subspan(4);
  if (DetectPictureKind(rest) != *kind) return std::nullopt;
  // The file span points into `data`, so `data` must outlive the result.
  return PictureFile{*kind, rest};
}

}  // namespace brevlin::skin
