// Small pieces the dialogs share: the separator line and their push buttons.
#pragma once

#include "ui/kit/button.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

// A sunken separator line across the widget's width (the dialogs' Bevel1).
class Bevel : public kit::Widget {
 public:
  Bevel() { SetTransparent(true); }
  void Paint(kit::Canvas& canvas) override {
    canvas.DrawLine({0, 0}, {width() - 1, 0}, kit::Color::Rgb(160, 160, 160));
    canvas.DrawLine({0, 1}, {width() - 1, 1}, kit::Color::Rgb(255, 255, 255));
  }
};

// A dialog window's design: title, client size, border and placement.
inline kit::WindowSpec DialogSpec(const char* title, int width, int height, bool borderless, bool centered = false) {
  kit::WindowSpec spec;
  spec.title = title;
  spec.bounds = {0, 0, width, height};
  spec.borderless = borderless;
  spec.centered = centered;
  return spec;
}

// A push button; one with a modal result closes its modal dialog with it.
inline kit::Button& AddDialogButton(kit::Window& w, const char* name, const char* caption, kit::Rect at,
                                    kit::ModalResult result = kit::ModalResult::kNone) {
  auto& b = w.Add<kit::Button>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(at);
  b.SetModalResult(result);
  return b;
}

}  // namespace brevlin::forms
