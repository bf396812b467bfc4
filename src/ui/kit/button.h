// A plain push button with a caption. In a modal window a button with a modal result
// closes the window with that result after its click handlers ran.
#pragma once

#include "ui/kit/button_base.h"

namespace brevlin::kit {

enum class ModalResult;

class Button : public ButtonBase {
 public:
  Button();
  bool AcceptsFocus() const override { return true; }
  void SetModalResult(ModalResult r) { modal_result_ = r; }
  ModalResult modal_result() const { return modal_result_; }
  void Click() override;
  void Paint(Canvas& canvas) override;

 private:
  ModalResult modal_result_;
};

}  // namespace brevlin::kit
