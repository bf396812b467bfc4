// TFrmMessageBox: the skinned message box in which the account dialogs report input
// errors: a title, the hint in bold lime centred and word-wrapped, OK (closes with OK)
// and cancel. Centred on the screen; a press on its face drags it.
#pragma once

#include <string_view>

#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

class HintBoxForm : public kit::Window {
 public:
  explicit HintBoxForm(kit::EventLoop& loop);
  ~HintBoxForm() override;

  // Sets the hint and shows the box modally.
  kit::ModalResult ShowHint(std::string_view text);

  kit::Label& hint_label() const { return *hint_; }
  kit::Button& ok_button() const { return *ok_; }
  kit::Button& cancel_button() const { return *cancel_; }

 private:
  kit::Label* hint_ = nullptr;
  kit::Button* ok_ = nullptr;
  kit::Button* cancel_ = nullptr;
};

}  // namespace brevlin::forms
