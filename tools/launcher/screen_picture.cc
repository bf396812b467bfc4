/*
 * Composes the launcher's showing windows into one image. WindowsOnScreen picks the windows, main
 * first, and PictureOfWindows lays their last frames on a dark ground sized to their joint bounds,
 * drawing in list order so later windows cover earlier ones.
 */
#include "screen_picture.h"

#include <algorithm>
#include <climits>

#include "ui/kit/canvas.h"

namespace brevlin {

kit::Image PictureOfWindows(const std::vector<const kit::Window*>& Windows) {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const kit::Window* w : Windows) {
    if (!w->showing() || w->frame().empty()) continue;
    left = std::min(left, w->left());
    top = std::min(top, w->top());
    right = std::max(right, w->left() + w->frame().width());
    bottom = std::max(bottom, w->top() + w->frame().height());
  }
  // Left only passes right when no window was counted, because all four bounds start at opposite
  // extremes.
  if (left > right) return {};
  // Example: frames of 100x50 at (10,20) and 30x30 at (50,40) give a 100x50 picture, with the
  // second drawn at (40,20).
  kit::Image picture(right - left, bottom - top);
  kit::Canvas canvas(picture);
  canvas.Clear(kit::Color::Rgb(32, 32, 32));
  for (const kit::Window* w : Windows) {
    if (w->showing() && !w->frame().empty()) canvas.DrawImage(w->frame(), {w->left() - left, w->top() - top});
  }
  return picture;
}

std::vector<const kit::Window*> WindowsOnScreen(const kit::EventLoop& Loop, const kit::Window* Main) {
  std::vector<const kit::Window*> out;
  // Main goes in even when hidden, and PictureOfWindows then skips it; the loop's own entry for it
  // is left out so it is never drawn twice.
  if (Main != nullptr) out.push_back(Main);
  for (const kit::Window* w : Loop.windows()) {
    if (w != Main && w->showing()) out.push_back(w);
  }
  return out;
}

}  // namespace brevlin
