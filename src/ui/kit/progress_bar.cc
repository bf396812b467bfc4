/*
 * Implements a framed progress bar. Its fill width is the position's share of the min..max range,
 * drawn as two vertical gradients from a preset or custom colour pair and faded towards grey when
 * the bar is disabled.
 */
#include "ui/kit/progress_bar.h"

#include <algorithm>

namespace brevlin::kit {

ProgressBar::ProgressBar() { SetBounds({0, 0, 150, 17}); }

void ProgressBar::SetMin(int v) {
  min_ = v;
  Invalidate();
}

void ProgressBar::SetMax(int v) {
  max_ = v;
  Invalidate();
}

void ProgressBar::SetPosition(int v) {
  if (v == position_) return;
  position_ = v;
  Invalidate();
}

void ProgressBar::SetStyle(ProgressStyle s) {
  style_ = s;
  Invalidate();
}

void ProgressBar::SetColors(ProgressColors c) {
  colors_ = c;
  Invalidate();
}

void ProgressBar::SetBackgroundColor(Color c) {
  background_ = c;
  Invalidate();
}

int ProgressBar::FillWidth() const {
  const int inner = std::max(0, width() - 2);
  if (max_ <= min_) return 0;  // an empty range shows an empty bar, never a division by zero
  long long range = static_cast<long long>(max_) - min_;
  // The position is clamped into the range and computed in long long, so int differences and the
  // product fit, e.g. min 0, max 200, position 50, width 102 gives 50 * 100 / 200 = 25 px.
  long long pos = std::clamp<long long>(static_cast<long long>(position_) - min_, 0, range);
  return static_cast<int>(pos * inner / range);
}

void ProgressBar::Paint(Canvas& canvas) {
  if (!transparent()) canvas.FillRect(ClientRect(), background_);
  canvas.FrameRect(ClientRect(), Color::Rgb(188, 188, 188));
  ProgressColors c = colors_;
  // The presets replace the custom colours, so colors_ is used only with kCustom.
  switch (style_) {
    case ProgressStyle::kBlue:
      c = {Color::Rgb(108, 196, 240), Color::Rgb(20, 122, 204)};
      break;
    case ProgressStyle::kRed:
      c = {Color::Rgb(244, 120, 112), Color::Rgb(204, 28, 28)};
      break;
    case ProgressStyle::kGreen:
      c = {Color::Rgb(96, 220, 96), Color::Rgb(6, 166, 37)};
      break;
    case ProgressStyle::kCustom:
      break;
  }
  if (!IsEnabledInTree()) {
    c.top = c.top.Mix(Color::Rgb(200, 200, 200), 160);
    c.bottom = c.bottom.Mix(Color::Rgb(170, 170, 170), 160);
  }
  const int fill = FillWidth();
  if (fill <= 0) return;
  Rect r{1, 1, fill, height() - 2};
  // The upper half fades from a lightened top colour to the top colour, and the lower half from
  // the bottom colour towards the top colour.
  const int half = r.height / 2;
  canvas.FillGradientV({r.x, r.y, r.width, half}, c.top.Mix(Color::Rgb(255, 255, 255), 80), c.top);
  canvas.FillGradientV({r.x, r.y + half, r.width, r.height - half}, c.bottom, c.bottom.Mix(c.top, 90));
}

}  // namespace brevlin::kit
