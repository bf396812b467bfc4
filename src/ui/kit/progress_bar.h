// A progress bar in the style of the Windows 7 bars: a glossy fill in blue, red, green
// or two custom colours over a background colour (or nothing, when transparent).
#pragma once

#include "ui/kit/widget.h"

namespace brevlin::kit {

enum class ProgressStyle { kBlue, kRed, kGreen, kCustom };

struct ProgressColors {
  Color top = Color::Rgb(150, 150, 150);  // the fill's light top and darker bottom
  Color bottom = Color::Rgb(90, 90, 90);
};

class ProgressBar : public Widget {
 public:
  ProgressBar();

  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);
  ProgressStyle style() const { return style_; }
  void SetStyle(ProgressStyle s);
  const ProgressColors& colors() const { return colors_; }
  void SetColors(ProgressColors c);  // used with ProgressStyle::kCustom
  Color background_color() const { return background_; }
  void SetBackgroundColor(Color c);

  // Filled width for the current position, in pixels of the inner area.
  int FillWidth() const;
  void Paint(Canvas& canvas) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  ProgressStyle style_ = ProgressStyle::kGreen;
  ProgressColors colors_;
  Color background_ = Color::Rgb(230, 230, 230);
};

}  // namespace brevlin::kit
