/*
 * Records which pixels of a frame differ from the key colour, as per-row lists of solid runs
 * [begin, end). Rescan updates only the requested rows and reports whether anything changed, Rects
 * merges equal neighbouring rows into rectangles, and Solid tests one point.
 */
#include "ui/kit/window_shape.h"

namespace brevlin::kit {

WindowShape::WindowShape(const Image& frame, Pixel key) { Rescan(frame, key, {0, 0, frame.width(), frame.height()}); }

bool WindowShape::Solid(Point p) const {
  if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return false;
  for (const Span& s : row(p.y)) {
    if (p.x >= s.begin && p.x < s.end) return true;
  }
  return false;
}

// A size change rebuilds all rows and counts as a change; only the vertical extent of rows is
// used, e.g. {5,10,20,4} rescans rows 10 to 13 across full width.
bool WindowShape::Rescan(const Image& frame, Pixel key, Rect rows) {
  bool changed = false;
  if (frame.width() != width_ || frame.height() != height_) {
    width_ = frame.width();
    height_ = frame.height();
    rows_.assign(static_cast<std::size_t>(height_), {});
    rows = {0, 0, width_, height_};
    changed = true;
  }
  const int top = std::max(0, rows.y);
  const int bottom = std::min(height_, rows.Bottom());
  for (int y = top; y < bottom; ++y) changed = ScanRow(frame, key, y) || changed;
  return changed;
}

bool WindowShape::ScanRow(const Image& frame, Pixel key, int y) {
  // Most rescans find the row as it was: compare run by run and build a new row only
  // from the first difference on.
  std::vector<Span>& old = rows_[static_cast<std::size_t>(y)];
  // Stays empty until a run differs; the matching old runs are then copied in front of it.
  std::vector<Span> runs;
  std::size_t same = 0;
  bool differs = false;
  const Pixel* pixels = frame.row(y);
  for (int x = 0; x < width_;) {
    while (x < width_ && pixels[x] == key) ++x;
    if (x == width_) break;
    const int begin = x;
    while (x < width_ && pixels[x] != key) ++x;
    const Span run{begin, x};
    if (!differs && same < old.size() && old[same] == run) {
      ++same;
      continue;
    }
    if (!differs) runs.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(same));
    differs = true;
    runs.push_back(run);
  }
  // No run differed: the row is unchanged, or the old row had extra runs at its end.
  if (!differs) {
    if (same == old.size()) return false;
    old.resize(same);  // runs at the end are gone
    return true;
  }
  old = std::move(runs);
  return true;
}

// E.g. rows 0-2 each holding [4,10) and row 3 holding [4,12) give {4,0,6,3} and {4,3,8,1}.
std::vector<Rect> WindowShape::Rects() const {
  std::vector<Rect> out;
  for (int y = 0; y < height_;) {
    int band_end = y + 1;
    while (band_end < height_ && row(band_end) == row(y)) ++band_end;
    for (const Span& s : row(y)) out.push_back({s.begin, y, s.end - s.begin, band_end - y});
    y = band_end;
  }
  return out;
}

}  // namespace brevlin::kit
