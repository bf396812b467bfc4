// The drawn form of the three account dialogs (new account, change password, recovery).
// It builds itself from the dialog's design table: a label and an edit box per field,
// top to bottom in tab order, then OK (the default button, Enter) and the cancel button
// (Escape). The dialog's logic drives it through IAccountDialogView and receives the
// two buttons through OnOK and OnCancel.
#pragma once

#include <array>
#include <functional>

#include "gate/account_dialog_design.h"
#include "gate/account_dialog_view.h"
#include "ui/forms/hint_box_form.h"
#include "ui/kit/button.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

class AccountDialogForm : public kit::Window, public IAccountDialogView {
 public:
  AccountDialogForm(kit::EventLoop& loop, const TDialogDesign& design, HintBoxForm& hint_box);
  ~AccountDialogForm() override;

  std::function<void()> OnOK;
  std::function<void()> OnCancel;

  // Centres the form over the main window as the dialogs open.
  void PlaceOver(const kit::Window& main);

  kit::EditBox* Edit(TEditField field) const { return edits_[field]; }
  kit::Button& ok_button() const { return *ok_; }
  kit::Button& cancel_button() const { return *cancel_; }

  // IAccountDialogView.
  std::string Text(TEditField field) const override;
  void SetText(TEditField field, std::string_view text) override;
  void SetFocus(TEditField field) override;
  void SetOKEnabled(bool enabled) override;
  void Close() override { Window::Close(kit::ModalResult::kCancel); }
  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowHintBox(std::string_view text) override;

 private:
  HintBoxForm& hint_box_;
  std::array<kit::EditBox*, efPoer + 1> edits_{};
  kit::Button* ok_ = nullptr;
  kit::Button* cancel_ = nullptr;
};

}  // namespace brevlin::forms
