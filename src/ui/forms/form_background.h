// The painted face of the borderless forms: a dark gradient with a thin gold frame in
// place of the skin's background picture. A press on it drags the whole window, as the
// forms have no title bar to grab.
#pragma once

#include "ui/kit/widget.h"

namespace brevlin::forms {

class FormBackground : public kit::Widget {
 public:
  FormBackground();
  void MouseDown(const kit::MouseEvent& ev) override;
  void Paint(kit::Canvas& canvas) override;
};

// The face and text colours the borderless forms share.
inline constexpr kit::Color kFormTextColor = kit::Color::Rgb(236, 222, 186);
inline constexpr kit::Color kFormTitleColor = kit::Color::Rgb(255, 214, 120);

// Adds the face filling `window` (first, so every other control lies over it) and the
// title text centred on its top band.
void AddFormFace(kit::Widget& window, const char* title);

}  // namespace brevlin::forms
