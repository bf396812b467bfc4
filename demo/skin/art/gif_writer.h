// A GIF89a writer for the demo skin's animation: indexed frames over one global palette,
// each with its delay, looping forever, one palette index transparent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brevlin::demo_art {

struct GifFrame {
  std::vector<std::uint8_t> indices;  // width * height palette indices
  int delay_cs = 10;                  // hundredths of a second
};

std::vector<std::uint8_t> EncodeGif(int width, int height, const std::array<std::uint32_t, 256>& palette_rgb,
                                    int transparent_index, const std::vector<GifFrame>& frames);

}  // namespace brevlin::demo_art
