/*
 * Draws into an Image through a current origin and clip that Save pushes and Restore pops. The
 * clip is kept in target coordinates: drawing calls move their coordinates by the origin,
 * intersect with the clip and touch only what is left, so translating after clipping never moves
 * the clip. Colours go through Premultiply before BlendOver mixes them into the target; rectangle
 * and polygon fills go through BlendSpan, while lines, circles, images and masks blend pixel by
 * pixel.
 */
#include "ui/kit/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brevlin::kit {

Canvas::Canvas(Image& target) : target_(target) { state_.clip = {0, 0, target.width(), target.height()}; }

void Canvas::Save() { saved_.push_back(state_); }

void Canvas::Restore() {
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
}

void Canvas::Translate(int dx, int dy) {
  state_.origin.x += dx;
  state_.origin.y += dy;
}

// The rectangle is in current coordinates; intersecting with the old clip means a clip only
// narrows until Restore.
void Canvas::ClipTo(Rect r) { state_.clip = state_.clip.Intersect(r.Offset(state_.origin.x, state_.origin.y)); }

// Reports the clip in current coordinates, e.g. clip (10,10,50,50) with origin (10,10) reads as
// (0,0,50,50).
Rect Canvas::clip() const { return state_.clip.Offset(-state_.origin.x, -state_.origin.y); }

void Canvas::BlendSpan(int y, int x0, int x1, Pixel src, std::uint32_t coverage) {
  Pixel* row = target_.row(y);
  // The span must already lie inside the clip; an opaque colour at full coverage hides what is
  // below, so a plain fill gives the same result.
  if ((src >> 24) == 255 && coverage == 255) {
    std::fill(row + x0, row + x1, src);
    return;
  }
  for (int x = x0; x < x1; ++x) row[x] = BlendOver(row[x], src, coverage);
}

void Canvas::Clear(Color c) {
  // Overwrites rather than blends, over the whole clip and regardless of the origin.
  Pixel p = Premultiply(c);
  const Rect& cl = state_.clip;
  for (int y = cl.y; y < cl.Bottom(); ++y) std::fill(target_.row(y) + cl.x, target_.row(y) + cl.Right(), p);
}

void Canvas::FillRect(Rect r, Color c) {
  if (c.a == 0) return;
  Rect d = r.Offset(state_.origin.x, state_.origin.y).Intersect(state_.clip);
  Pixel p = Premultiply(c);
  for (int y = d.y; y < d.Bottom(); ++y) BlendSpan(y, d.x, d.Right(), p);
}

void Canvas::FrameRect(Rect r, Color c, int t) {
  if (r.Empty()) return;
  // e.g. t=5 on a 6x4 rectangle becomes min(5, 4, 3) = 3.
  t = std::min({t, r.width / 2 + 1, r.height / 2 + 1});
  FillRect({r.x, r.y, r.width, t}, c);
  FillRect({r.x, r.Bottom() - t, r.width, t}, c);
  // The side bands run between the top and bottom bands, so no corner pixel is painted twice,
  // which would darken a translucent border.
  FillRect({r.x, r.y + t, t, r.height - 2 * t}, c);
  FillRect({r.Right() - t, r.y + t, t, r.height - 2 * t}, c);
}

void Canvas::DrawLine(Point a, Point b, Color c) {
  // Straight lines become one-pixel rectangles that include both ends, e.g. (2,5) to (6,5) fills
  // five pixels.
  if (a.y == b.y) {
    FillRect({std::min(a.x, b.x), a.y, std::abs(b.x - a.x) + 1, 1}, c);
    return;
  }
  if (a.x == b.x) {
    FillRect({a.x, std::min(a.y, b.y), 1, std::abs(b.y - a.y) + 1}, c);
    return;
  }
  Pixel p = Premultiply(c);
  // Bresenham's line with one combined error term: each step moves in x, y or both, ending exactly
  // on b, and each pixel is clipped on its own.
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  Point cur = a;
  for (;;) {
    Point t = cur + state_.origin;
    if (state_.clip.Contains(t)) target_.row(t.y)[t.x] = BlendOver(target_.row(t.y)[t.x], p);
    if (cur == b) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cur.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cur.y += sy;
    }
  }
}

void Canvas::FillCircle(Point centre, int radius, Color c) {
  if (radius <= 0) return;
  Pixel p = Premultiply(c);
  Rect box = Rect{centre.x - radius, centre.y - radius, 2 * radius + 1, 2 * radius + 1}
                 .Offset(state_.origin.x, state_.origin.y)
                 .Intersect(state_.clip);
  // Coverage falls with the distance between pixel centres: full within radius−0.5, none beyond
  // radius+0.5, linear between; e.g. with radius 2 a pixel at distance 2 gets half coverage.
  const double cx = centre.x + state_.origin.x + 0.5, cy = centre.y + state_.origin.y + 0.5;
  for (int y = box.y; y < box.Bottom(); ++y) {
    for (int x = box.x; x < box.Right(); ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover > 0) target_.row(y)[x] = BlendOver(target_.row(y)[x], p, static_cast<std::uint32_t>(cover * 255));
    }
  }
}

// Even-odd scanline fill of the closed polygon: each row is sampled at its centre, and the edges
// crossing that line are collected, sorted and filled between pairs. The half-open test counts a
// vertex shared by two edges once and never takes a horizontal edge.
void Canvas::FillPolygon(std::span<const Point> pts, Color c) {
  if (pts.size() < 3) return;
  Pixel p = Premultiply(c);
  int top = pts[0].y, bottom = pts[0].y;
  for (const Point& q : pts) {
    top = std::min(top, q.y);
    bottom = std::max(bottom, q.y);
  }
  std::vector<double> xs;
  for (int y = top; y < bottom; ++y) {
    const double sy = y + 0.5;
    xs.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      Point a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    const int ty = y + state_.origin.y;
    if (ty < state_.clip.y || ty >= state_.clip.Bottom()) continue;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Crossings round to pixel edges, e.g. crossings at 2.4 and 7.6 fill pixels 2 to 7.
      int x0 = static_cast<int>(std::lround(xs[i])) + state_.origin.x;
      int x1 = static_cast<int>(std::lround(xs[i + 1])) + state_.origin.x;
      x0 = std::max(x0, state_.clip.x);
      x1 = std::min(x1, state_.clip.Right());
      if (x0 < x1) BlendSpan(ty, x0, x1, p);
    }
  }
}

void Canvas::FillGradientV(Rect r, Color top, Color bottom) {
  if (r.height <= 0) return;
  for (int i = 0; i < r.height; ++i) {
    // The mix weight runs from 0 on the first row to 255 on the last; height 3 gives 0, 127, 255.
    int t = r.height == 1 ? 0 : i * 255 / (r.height - 1);
    FillRect({r.x, r.y + i, r.width, 1}, top.Mix(bottom, t));
  }
}

void Canvas::DrawImage(const Image& img, Point at, std::uint8_t opacity) {
  DrawImageRect(img, {0, 0, img.width(), img.height()}, at, opacity);
}

void Canvas::DrawImageRect(const Image& img, Rect src, Point at, std::uint8_t opacity) {
  src = src.Intersect({0, 0, img.width(), img.height()});
  Rect dst = Rect{at.x, at.y, src.width, src.height}.Offset(state_.origin.x, state_.origin.y);
  Rect vis = dst.Intersect(state_.clip);
  if (vis.Empty() || opacity == 0) return;
  // Clipping the destination moves the source start by the same amount, e.g. drawing at x=−3
  // against a clip at 0 reads from src.x+3.
  const int sx = src.x + (vis.x - dst.x), sy = src.y + (vis.y - dst.y);
  for (int y = 0; y < vis.height; ++y) {
    const Pixel* s = img.row(sy + y) + sx;
    Pixel* d = target_.row(vis.y + y) + vis.x;
    for (int x = 0; x < vis.width; ++x) d[x] = BlendOver(d[x], s[x], opacity);
  }
}

namespace {

// The masks split alternate byte channels so two are mixed per multiply; with t no more than 256
// each lane's sum stays below 65536.
Pixel Lerp(Pixel a, Pixel b, std::uint32_t t) {  // t in 0..256
  std::uint32_t rb = ((a & 0x00FF00FF) * (256 - t) + (b & 0x00FF00FF) * t) >> 8;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FF) * (256 - t) + ((b >> 8) & 0x00FF00FF) * t) >> 8;
  return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
}

}  // namespace

void Canvas::DrawImageScaled(const Image& img, Rect src, Rect dst, std::uint8_t opacity) {
  src = src.Intersect({0, 0, img.width(), img.height()});
  if (src.Empty() || dst.Empty()) return;
  if (src.width == dst.width && src.height == dst.height) {
    DrawImageRect(img, src, dst.Origin(), opacity);
    return;
  }
  Rect d = dst.Offset(state_.origin.x, state_.origin.y);
  Rect vis = d.Intersect(state_.clip);
  // 16.16 fixed point source positions of pixel centres.
  const std::int64_t step_x = (static_cast<std::int64_t>(src.width) << 16) / dst.width;
  const std::int64_t step_y = (static_cast<std::int64_t>(src.height) << 16) / dst.height;
  for (int y = vis.y; y < vis.Bottom(); ++y) {
    // Maps each destination pixel centre into the source, half a pixel back: source height 2 drawn
    // 4 high has step 0.5, so row 0 maps to −0.25 and clamps to 0, and row 1 maps to 0.25.
    std::int64_t fy = (y - d.y) * step_y + step_y / 2 - 32768;
    fy = std::clamp<std::int64_t>(fy, 0, (static_cast<std::int64_t>(src.height - 1) << 16));
    int y0 = static_cast<int>(fy >> 16), y1 = std::min(y0 + 1, src.height - 1);
    // The 16-bit fraction is cut to eight bits for Lerp's weight.
    auto ty = static_cast<std::uint32_t>((fy & 0xFFFF) >> 8);
    const Pixel* r0 = img.row(src.y + y0) + src.x;
    const Pixel* r1 = img.row(src.y + y1) + src.x;
    Pixel* out = target_.row(y);
    for (int x = vis.x; x < vis.Right(); ++x) {
      std::int64_t fx = (x - d.x) * step_x + step_x / 2 - 32768;
      fx = std::clamp<std::int64_t>(fx, 0, (static_cast<std::int64_t>(src.width - 1) << 16));
      int x0 = static_cast<int>(fx >> 16), x1 = std::min(x0 + 1, src.width - 1);
      auto tx = static_cast<std::uint32_t>((fx & 0xFFFF) >> 8);
      Pixel p = Lerp(Lerp(r0[x0], r0[x1], tx), Lerp(r1[x0], r1[x1], tx), ty);
      out[x] = BlendOver(out[x], p, opacity);
    }
  }
}

// The mask holds one coverage byte per pixel and `stride` bytes per row; reading starts where the
// clip cut into it, and zero bytes leave the target untouched.
void Canvas::BlendMask(const std::uint8_t* mask, int w, int h, int stride, Point at, Color c) {
  Rect dst = Rect{at.x, at.y, w, h}.Offset(state_.origin.x, state_.origin.y);
  Rect vis = dst.Intersect(state_.clip);
  if (vis.Empty()) return;
  Pixel p = Premultiply(c);
  for (int y = vis.y; y < vis.Bottom(); ++y) {
    const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(y - dst.y) * stride + (vis.x - dst.x);
    Pixel* out = target_.row(y);
    for (int x = vis.x; x < vis.Right(); ++x, ++m) {
      if (*m) out[x] = BlendOver(out[x], p, *m);
    }
  }
}

}  // namespace brevlin::kit
