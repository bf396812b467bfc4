// Pixel images (premultiplied 0xAARRGGBB) and the pictures that widgets show: a still
// image or the frames of an animated GIF with their delays. Decoding uses stb_image
// (PNG, BMP, JPEG, GIF); PNG output uses stb_image_write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/kit/color.h"
#include "ui/kit/geometry.h"

namespace brevlin::kit {

class Image {
 public:
  Image() = default;
  Image(int width, int height, Pixel fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Pixel* data() { return pixels_.data(); }
  const Pixel* data() const { return pixels_.data(); }
  Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Pixel at(int x, int y) const { return row(y)[x]; }
  Color ColorAt(int x, int y) const { return Unpremultiply(at(x, y)); }

  // Builds an image from straight-alpha RGBA bytes (4 per pixel, rows packed).
  static Image FromRgba(int width, int height, const std::uint8_t* rgba);
  // Straight-alpha RGBA bytes, the form PNG encoders and tests want.
  std::vector<std::uint8_t> ToRgba() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

enum class ImageFormat { kUnknown, kPng, kBmp, kJpeg, kGif };

// Guesses the format from the first bytes.
ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes);

// A decoded picture: one frame, or the frames of an animated GIF. Every frame has the
// picture's full size (stb_image composes GIF frames with their disposal rules).
struct Picture {
  ImageFormat format = ImageFormat::kUnknown;
  std::vector<Image> frames;
  std::vector<int> delays_ms;  // one per frame; only meaningful for GIF

  bool empty() const { return frames.empty(); }
  bool animated() const { return frames.size() > 1; }
  Size size() const { return frames.empty() ? Size{} : frames.front().size(); }
  const Image& first() const { return frames.front(); }
};

// A GIF frame delay of 0 or 1 hundredths means "as fast as possible", which browsers
// show at 100 ms; we do the same so a malformed GIF cannot spin the event loop.
inline constexpr int kMinGifDelayMs = 20;
inline constexpr int kDefaultGifDelayMs = 100;

// Decodes PNG, BMP, JPEG or GIF. Returns nothing (and sets *error) for anything else or
// for damaged data.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<Picture> LoadPicture(const std::filesystem::path& file, std::string* error = nullptr);

// PNG encoding of an image (straight alpha).
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes a PNG file; false on failure.
bool WritePng(const Image& image, const std::filesystem::path& file);

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace brevlin::kit
