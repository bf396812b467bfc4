/*
 * Builds the message box from the shared design record. The size and title come from
 * MessageBoxDesign, the hint label fills the space between the title band and the buttons, and
 * ShowHint replaces its text before each modal run.
 */
#include "ui/forms/hint_box_form.h"

#include <string>

#include "gate/account_dialog_design.h"
#include "ui/forms/dialog_controls.h"
#include "ui/forms/form_background.h"

namespace brevlin::forms {
namespace {

kit::WindowSpec Spec() {
  const TMessageBoxDesign& design = MessageBoxDesign();
  return DialogSpec(design.Title, design.ClientWidth, design.ClientHeight, true, true);
}

}  // namespace

HintBoxForm::HintBoxForm(kit::EventLoop& loop) : Window(loop, Spec()) {
  const TMessageBoxDesign& design = MessageBoxDesign();
  AddFormFace(*this, design.Title);
  hint_ = &Add<kit::Label>();
  hint_->SetName("LabelHintMsg");
  // The label is inset 20 pixels on each side, with 48 above and 62 below; a 300×160 client, for
  // example, gives a 260×50 hint area.
  hint_->SetBounds({20, 48, design.ClientWidth - 40, design.ClientHeight - 110});
  hint_->SetAlignment(kit::HAlign::kCenter);
  hint_->SetLayout(kit::VAlign::kCenter);
  hint_->SetWordWrap(true);
  kit::Font font = kit::DefaultFont();
  font.bold = true;
  font.color = kit::Color::Rgb(0, 255, 0);
  hint_->SetFont(font);
  hint_->SetCaption(design.HintAtDesign);
  const int buttons_top = design.ClientHeight - 44;
  // Two 75-wide buttons sit 18 pixels apart around the centre, 44 pixels above the bottom; for a
  // width of 300 they start at x 66 and x 159.
  ok_ = &AddDialogButton(*this, "btnOK", "确定", {design.ClientWidth / 2 - 84, buttons_top, 75, 25},
                         kit::ModalResult::kOk);
  cancel_ = &AddDialogButton(*this, "btnCancel", "取消", {design.ClientWidth / 2 + 9, buttons_top, 75, 25},
                             kit::ModalResult::kCancel);
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
}

HintBoxForm::~HintBoxForm() { DestroyChildren(); }

kit::ModalResult HintBoxForm::ShowHint(std::string_view text) {
  hint_->SetCaption(std::string(text));
  return ShowModal();
}

}  // namespace brevlin::forms
