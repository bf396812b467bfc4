// Integer points and rectangles in pixels. Rectangles are half-open: a Rect{0, 0, 2, 2}
// covers the pixels (0,0) to (1,1).
#pragma once

#include <algorithm>

namespace brevlin::kit {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  // Negative sizes count as empty too.
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < Right() && p.y < Bottom(); }
  Point Origin() const { return {x, y}; }
  Rect Offset(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
  // A negative d grows the rectangle; a d larger than half a side yields a negative size, which
  // Empty reports.
  Rect Inset(int d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }

  Rect Intersect(const Rect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    // Rectangles that only touch (r == l) share no pixel and give the all-zero rectangle.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  // The smallest rectangle holding both; an empty side is ignored.
  Rect Union(const Rect& o) const {
    // An empty rectangle, even one with a position, never stretches the result.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int l = std::min(x, o.x), t = std::min(y, o.y);
    int r = std::max(Right(), o.Right()), b = std::max(Bottom(), o.Bottom());
    return {l, t, r - l, b - t};
  }
};

}  // namespace brevlin::kit
