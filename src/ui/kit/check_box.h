// A check box with its caption to the right; a click or the space bar toggles it.
#pragma once

#include <functional>

#include "ui/kit/button_base.h"

namespace brevlin::kit {

class CheckBox : public ButtonBase {
 public:
  CheckBox();
  bool checked() const { return checked_; }
  void SetChecked(bool c);
  // Fired when the checked state changes, by the user or by SetChecked.
  std::function<void(CheckBox&)> OnChange;

  bool AcceptsFocus() const override { return true; }
  void Click() override;
  void Paint(Canvas& canvas) override;

 private:
  bool checked_ = false;
};

}  // namespace brevlin::kit
