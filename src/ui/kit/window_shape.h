// Which pixels of a window are solid when the window keys out one colour: per row, the
// runs of pixels whose colour differs from the key. Where the key colour shows, the
// window system leaves a hole that the windows behind show through and that lets the
// mouse through to them. Kept per row so that a repaint rescans only the rows it touched.
#pragma once

#include <vector>

#include "ui/kit/color.h"
#include "ui/kit/geometry.h"
#include "ui/kit/image.h"

namespace brevlin::kit {

class WindowShape {
 public:
  // A run of solid pixels [begin, end) in one row.
  struct Span {
    int begin = 0;
    int end = 0;
    friend bool operator==(const Span&, const Span&) = default;
  };

  WindowShape() = default;
  // All pixels of `frame` that are not `key`.
  WindowShape(const Image& frame, Pixel key);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Span>& row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  bool Solid(Point p) const;

  // Reads the rows of `frame` that `rows` covers again (whole rows: a run can reach
  // past the repainted part). A frame of another size is read whole. True when the
  // shape changed.
  bool Rescan(const Image& frame, Pixel key, Rect rows);

  // The solid pixels as rectangles in bands from the top: rows with the same runs share
  // one band, rectangles within a band go left to right and do not touch each other.
  std::vector<Rect> Rects() const;

  friend bool operator==(const WindowShape&, const WindowShape&) = default;

 private:
  bool ScanRow(const Image& frame, Pixel key, int y);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::vector<Span>> rows_;
};

}  // namespace brevlin::kit
