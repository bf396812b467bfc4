// The decoded form of a library image: 32-bit pixels, bytes red, green, blue, alpha,
// rows top first. It stands where a drawing program would keep a texture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace brevlin {

struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height * 4 bytes

  TRgbaImage() = default;
  TRgbaImage(int w, int h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* Pixel(int x, int y) { return Pixels.data() + (static_cast<std::size_t>(y) * Width + x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const {
    return Pixels.data() + (static_cast<std::size_t>(y) * Width + x) * 4;
  }
};

// The built-in 256-colour palette of 8-bit images (red, green, blue):
//   0..15    the sixteen classic VGA text colours (0 black, 7 light grey, 15 white);
//   16..231  a 6x6x6 colour cube, index 16 + 36r + 6g + b, levels 0, 51, 102, 153, 204, 255;
//   232..255 24 greys from 8 to 238 in steps of 10.
// Index 0 is drawn fully transparent whatever its colour.
using TPaletteEntry = std::array<std::uint8_t, 3>;
const std::array<TPaletteEntry, 256>& BuiltinPalette();

// Fills Image (already sized Width x Height) from raw pixels: Height rows of
// RowBytes each; 8-bit palette indexes, 16-bit RGB 5-6-5, 24-bit B G R, 32-bit B G R A.
// Values of 0 are transparent for 8, 16 and 24 bits, every other value is opaque; 32-bit
// pixels keep their alpha. Rows or pixels that the data do not hold stay transparent.
void FillFromRawPixels(TRgbaImage& Image, std::span<const std::uint8_t> Raw, int BitCount, std::size_t RowBytes);

}  // namespace brevlin
