// What every pushable widget shares: a click is a left press and release over the
// widget, and a focused one is pressed with the space bar.
#pragma once

#include "ui/kit/widget.h"

namespace brevlin::kit {

class ButtonBase : public Widget {
 public:
  void MouseUp(const MouseEvent& ev) override;
  void KeyDown(KeyEvent& ev) override;
};

}  // namespace brevlin::kit
