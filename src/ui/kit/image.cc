/*
 * Decodes and encodes pixel images through statically built stb_image and stb_image_write. Input
 * is sniffed by its first bytes, refused when too long or when its header announces more than
 * 4096×4096 pixels, then decoded to straight RGBA and premultiplied into Image frames. A GIF gives
 * one full-size frame per animation step, with clamped delays. Encoding runs the other way: an
 * Image becomes straight RGBA, then PNG bytes collected in memory, which WritePng stores in a
 * file.
 */
#include "ui/kit/image.h"

#include <cstring>
#include <fstream>
#include <iterator>

// Static copies: other parts of the program may carry their own stb builds.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace brevlin::kit {

// Negative sizes clamp to 0, so the pixel count is never negative and an empty image holds no
// pixels.
Image::Image(int width, int height, Pixel fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

// Reads width×height×4 bytes from rgba, using the clamped size, and premultiplies each pixel on
// the way in.
Image Image::FromRgba(int width, int height, const std::uint8_t* rgba) {
  Image img(width, height);
  const std::size_t n = static_cast<std::size_t>(img.width_) * img.height_;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = rgba + i * 4;
    img.pixels_[i] = Premultiply(Color{p[0], p[1], p[2], p[3]});
  }
  return img;
}

// Unpremultiplies each pixel back to four straight bytes, in the order R, G, B, A.
std::vector<std::uint8_t> Image::ToRgba() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    Color c = Unpremultiply(pixels_[i]);
    out[i * 4] = c.r;
    out[i * 4 + 1] = c.g;
    out[i * 4 + 2] = c.b;
    out[i * 4 + 3] = c.a;
  }
  return out;
}

// A prefix matches only when the input is at least as long as the signature, so short or empty
// input is kUnknown. The two-byte BMP check comes last.
ImageFormat SniffImageFormat(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G'})) return ImageFormat::kPng;
  if (starts({'G', 'I', 'F', '8'})) return ImageFormat::kGif;
  if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::kJpeg;
  if (starts({'B', 'M'})) return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

namespace {

// 16,777,216 pixels, about 64 MiB once decoded at 4 bytes each.
constexpr long long kMaxImagePixels = 4096LL * 4096;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};

// stb returns all frames packed one after another, each w×h×4 bytes, plus an optional array with
// one delay per frame. StbFree releases both buffers on every return path.
std::optional<Picture> DecodeGif(std::span<const std::uint8_t> bytes, std::string* error) {
  int* delays = nullptr;
  int w = 0, h = 0, frames = 0, comp = 0;
  std::unique_ptr<stbi_uc, StbFree> data(
      stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &w, &h, &frames, &comp, 4));
  std::unique_ptr<int, StbFree> delay_guard(delays);
  if (!data || frames <= 0) {
    SetError(error, std::string("GIF: ") + stbi_failure_reason());
    return std::nullopt;
  }
  Picture pic;
  pic.format = ImageFormat::kGif;
  const std::size_t frame_bytes = static_cast<std::size_t>(w) * h * 4;
  for (int i = 0; i < frames; ++i) {
    pic.frames.push_back(Image::FromRgba(w, h, data.get() + frame_bytes * i));
    int d = delays ? delays[i] : 0;
    // Delays below kMinGifDelayMs become the default: 0 or 10 gives 100, while 20 stays 20.
    pic.delays_ms.push_back(d < kMinGifDelayMs ? kDefaultGifDelayMs : d);
  }
  return pic;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string* error) {
  ImageFormat format = SniffImageFormat(bytes);
  if (format == ImageFormat::kUnknown) {
    SetError(error, "unknown image format");
    return std::nullopt;
  }
  // stb takes the length as an int, so longer input is refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    SetError(error, "image too large");
    return std::nullopt;
  }
  // When stbi_info cannot read the header, the size check is skipped and the full decode reports
  // the failure.
  int w = 0, h = 0, comp = 0;
  // Pictures come from skins and web pages: refuse sizes no launcher shows before
  // decoding allocates for them.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp) &&
      static_cast<long long>(w) * h > kMaxImagePixels) {
    SetError(error, "image too large");
    return std::nullopt;
  }
  if (format == ImageFormat::kGif) return DecodeGif(bytes, error);
  std::unique_ptr<stbi_uc, StbFree> data(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4));
  if (!data) {
    SetError(error, stbi_failure_reason());
    return std::nullopt;
  }
  Picture pic;
  pic.format = format;
  pic.frames.push_back(Image::FromRgba(w, h, data.get()));
  // A still picture has one frame with delay 0, which keeps frames and delays_ms the same length.
  pic.delays_ms.push_back(0);
  return pic;
}

// Reads the whole file into memory and leaves every check to DecodePicture.
std::optional<Picture> LoadPicture(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + file.string());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePicture(bytes, error);
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  if (image.empty()) return out;
  std::vector<std::uint8_t> rgba = image.ToRgba();
  // stb hands the PNG over in pieces, and each piece is appended to out in order.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    auto* p = static_cast<std::uint8_t*>(data);
    v->insert(v->end(), p, p + size);
  };
  // Rows are packed, so the stride is width×4 bytes.
  stbi_write_png_to_func(sink, &out, image.width(), image.height(), 4, rgba.data(), image.width() * 4);
  return out;
}

bool WritePng(const Image& image, const std::filesystem::path& file) {
  std::vector<std::uint8_t> png = EncodePng(image);
  // When the image is empty or the encoder produced nothing, no file is written.
  if (png.empty()) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace brevlin::kit
