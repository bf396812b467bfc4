/*
 * Paints anti-aliased rounded boxes, outlines and radial glows onto a kit image, pixel by pixel.
 * Each shape walks the pixels around it and measures each pixel centre's distance to the shape,
 * using BoxDistance or a plain hypotenuse. It turns that distance into a coverage between 0 and 1,
 * and Blend composites the colour over the pixel with that coverage. Callers may paint past the
 * image's edges, since Blend skips such pixels.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace brevlin::demo_art {
namespace {

// Signed distance from a point to the edge of a rounded box (negative inside).
double BoxDistance(double px, double py, kit::Rect box, int radius) {
  // The radius is capped at half the shorter side, so a 10 × 4 box asked for radius 6 uses radius
  // 2.
  const double r = std::min<double>(radius, std::min(box.width, box.height) / 2.0);
  const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
  const double hx = box.width / 2.0 - r, hy = box.height / 2.0 - r;
  const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // For a 10 × 10 box at the origin with radius 0, its centre gives -5 and a point 1 pixel right
  // of its edge gives 1.
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

void Blend(kit::Image& image, int x, int y, kit::Color c, double coverage) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || coverage <= 0) return;
  // Coverage is rounded onto a 0 to 255 scale for BlendOver.
  const auto cov = static_cast<std::uint32_t>(std::lround(std::min(coverage, 1.0) * 255));
  image.row(y)[x] = kit::BlendOver(image.row(y)[x], kit::Premultiply(c), cov);
}

}  // namespace

void FillRoundBox(kit::Image& image, kit::Rect box, const BoxStyle& style) {
  const int f = style.feather + 1;
  for (int y = box.y - f; y < box.y + box.height + f; ++y) {
    // Rows above the box clamp to the top colour and rows below it to the bottom colour; a one-row
    // box is all top colour.
    const int t = box.height > 1 ? std::clamp((y - box.y) * 255 / (box.height - 1), 0, 255) : 0;
    const kit::Color c = style.top.Mix(style.bottom, t);
    for (int x = box.x - f; x < box.x + box.width + f; ++x) {
      const double d = BoxDistance(x + 0.5, y + 0.5, box, style.radius);
      // A pixel centre lying on the edge gets half coverage. Outside the box, a feather replaces
      // the crisp edge with a squared fade capped at 0.6, so the coverage is 0.15 at half the
      // feather width.
      double coverage = 0.5 - d;
      if (style.feather > 0 && d > 0) coverage = d < style.feather ? std::pow(1.0 - d / style.feather, 2) * 0.6 : 0.0;
      Blend(image, x, y, c, std::clamp(coverage, 0.0, 1.0));
    }
  }
}

void StrokeRoundBox(kit::Image& image, kit::Rect box, int radius, kit::Color color) {
  for (int y = box.y - 1; y <= box.y + box.height; ++y) {
    for (int x = box.x - 1; x <= box.x + box.width; ++x) {
      // Adding 0.5 centres the 1-pixel line half a pixel inside the edge, where pixels get full
      // coverage; their neighbours fade linearly.
      const double d = std::abs(BoxDistance(x + 0.5, y + 0.5, box, radius) + 0.5);
      Blend(image, x, y, color, 1.0 - d);
    }
  }
}

void FillGlow(kit::Image& image, kit::Point centre, int radius, kit::Color color) {
  for (int y = centre.y - radius; y <= centre.y + radius; ++y) {
    for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
      // Coverage falls as the square of the distance fraction, from 1 at the centre to 0 at the
      // radius.
      const double d = std::hypot(x - centre.x, y - centre.y) / radius;
      if (d < 1) Blend(image, x, y, color, std::pow(1 - d, 2));
    }
  }
}

}  // namespace brevlin::demo_art
