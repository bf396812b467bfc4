// A sunken separator line across the widget's width (the dialogs' Bevel1).
#pragma once

#include "ui/kit/widget.h"

namespace brevlin::forms {

class Bevel : public kit::Widget {
 public:
  Bevel() { SetTransparent(true); }
  void Paint(kit::Canvas& canvas) override {
    canvas.DrawLine({0, 0}, {width() - 1, 0}, kit::Color::Rgb(160, 160, 160));
    canvas.DrawLine({0, 1}, {width() - 1, 1}, kit::Color::Rgb(255, 255, 255));
  }
};

}  // namespace brevlin::forms
