/*
 * Converts raw library pixels of 8, 16, 24 or 32 bits into TRgbaImage RGBA bytes. The 256-entry
 * palette of 8-bit images is computed at compile time by MakePalette and shared through
 * BuiltinPalette. FillFromRawPixels reads each row at its RowBytes stride and writes through
 * TRgbaImage::Pixel, leaving untouched any pixel the data do not reach.
 */
#include "imagelib/rgba_image.h"

#include <algorithm>
#include <cstring>

namespace brevlin {

namespace {

constexpr std::array<TPaletteEntry, 256> MakePalette() {
  std::array<TPaletteEntry, 256> p{};
  constexpr std::array<TPaletteEntry, 16> vga{{{0, 0, 0},
                                               {128, 0, 0},
                                               {0, 128, 0},
                                               {128, 128, 0},
                                               {0, 0, 128},
                                               {128, 0, 128},
                                               {0, 128, 128},
                                               {192, 192, 192},
                                               {128, 128, 128},
                                               {255, 0, 0},
                                               {0, 255, 0},
                                               {255, 255, 0},
                                               {0, 0, 255},
                                               {255, 0, 255},
                                               {0, 255, 255},
                                               {255, 255, 255}}};
  for (int i = 0; i < 16; ++i) p[i] = vga[i];
  // Cube index c = i - 16 splits into base-6 digits, red c/36, green c/6%6 and blue c%6, each
  // times 51; e.g. i = 196 gives c = 180, digits 5, 0, 0, so red 255, 0, 0.
  for (int i = 16; i < 232; ++i) {
    const int c = i - 16;
    p[i] = {static_cast<std::uint8_t>(c / 36 * 51), static_cast<std::uint8_t>(c / 6 % 6 * 51),
            static_cast<std::uint8_t>(c % 6 * 51)};
  }
  for (int i = 232; i < 256; ++i) {
    // i = 232 gives 8 and i = 255 gives 8 + 230 = 238.
    const auto g = static_cast<std::uint8_t>(8 + (i - 232) * 10);
    p[i] = {g, g, g};
  }
  return p;
}

constexpr std::array<TPaletteEntry, 256> kPalette = MakePalette();

void Put(std::uint8_t* px, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  px[0] = r;
  px[1] = g;
  px[2] = b;
  px[3] = a;
}

}  // namespace

const std::array<TPaletteEntry, 256>& BuiltinPalette() { return kPalette; }

void FillFromRawPixels(TRgbaImage& Image, std::span<const std::uint8_t> Raw, int BitCount, std::size_t RowBytes) {
  const int bytesPerPixel = BitCount / 8;
  // Any other bit count (e.g. 4 or 0) or a zero stride leaves the image as it was.
  if (bytesPerPixel < 1 || bytesPerPixel > 4 || RowBytes == 0) return;
  for (int y = 0; y < Image.Height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * RowBytes;
    // A short buffer ends the fill here; the remaining rows keep what they held, which is
    // transparent zeros for a freshly sized TRgbaImage.
    if (rowStart >= Raw.size()) break;
    const std::size_t rowLen = std::min(RowBytes, Raw.size() - rowStart);
    // A partial last row fills only the whole pixels it holds, and rows wider than the image are
    // cut at Width.
    const int columns = std::min<int>(Image.Width, static_cast<int>(rowLen / static_cast<std::size_t>(bytesPerPixel)));
    const std::uint8_t* src = Raw.data() + rowStart;
    for (int x = 0; x < columns; ++x, src += bytesPerPixel) {
      std::uint8_t* px = Image.Pixel(x, y);
      switch (bytesPerPixel) {
        case 1: {
          const auto& c = kPalette[src[0]];
          Put(px, c[0], c[1], c[2], src[0] == 0 ? 0 : 255);
          break;
        }
        case 2: {
          const unsigned v = src[0] | (src[1] << 8);
          // The 5-6-5 fields are widened to 8 bits by repeating their top bits: red 31 becomes 248
          // | 7 = 255, and green 63 becomes 252 | 3 = 255.
          const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
          Put(px, static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
              static_cast<std::uint8_t>((b << 3) | (b >> 2)), v == 0 ? 0 : 255);
          break;
        }
        case 3:
          // The source order is blue, green, red, so bytes 2 and 0 swap places in the RGBA output.
          Put(px, src[2], src[1], src[0], (src[0] | src[1] | src[2]) == 0 ? 0 : 255);
          break;
        default:
          Put(px, src[2], src[1], src[0], src[3]);
          break;
      }
    }
  }
}

}  // namespace brevlin
