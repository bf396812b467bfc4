// Drawing helpers for the demo skin's pictures that the kit canvas does not offer:
// rounded, anti-aliased boxes with a vertical gradient and a soft outer edge.
#pragma once

#include "ui/kit/color.h"
#include "ui/kit/geometry.h"
#include "ui/kit/image.h"

namespace brevlin::demo_art {

struct BoxStyle {
  kit::Color top;
  kit::Color bottom;
  int radius = 6;
  // Width of the fade to nothing outside the box (0: a crisp anti-aliased edge).
  int feather = 0;
};

// Blends a rounded box over `image`.
void FillRoundBox(kit::Image& image, kit::Rect box, const BoxStyle& style);
// A 1-pixel rounded outline.
void StrokeRoundBox(kit::Image& image, kit::Rect box, int radius, kit::Color color);
// A radial glow: `color` at the centre fading to nothing at `radius`.
void FillGlow(kit::Image& image, kit::Point centre, int radius, kit::Color color);

}  // namespace brevlin::demo_art
