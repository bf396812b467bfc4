/*
 * Builds an account dialog's controls from its design table and serves as the view the dialog
 * logic talks to. Edit boxes are stored per field in edits_, so the view methods reach a field by
 * its enum value and do nothing for a field the design lacks. OK, cancel and the close box only
 * call OnOK or OnCancel.
 */
#include "ui/forms/account_dialog_form.h"

#include <algorithm>
#include <string>

#include "ui/forms/dialog_controls.h"
#include "ui/forms/form_background.h"
#include "ui/kit/label.h"
#include "ui/kit/message_box.h"

namespace brevlin::forms {
namespace {

constexpr int kFieldsTop = 36;
constexpr int kButtonBand = 38;  // the OK and cancel buttons below the fields
constexpr int kRowHeight = 26;
constexpr int kLabelLeft = 14;
constexpr int kEditLeft = 92;
constexpr int kEditHeight = 20;

kit::WindowSpec SpecOf(const TDialogDesign& design) {
  kit::WindowSpec spec = DialogSpec(design.Caption, design.ClientWidth, design.ClientHeight, true);
  spec.top_most = design.StayOnTop;
  return spec;
}

}  // namespace

AccountDialogForm::AccountDialogForm(kit::EventLoop& loop, const TDialogDesign& design, HintBoxForm& hint_box)
    : Window(loop, SpecOf(design)), hint_box_(hint_box) {
  AddFormFace(*this, design.Caption);
  const int rows = static_cast<int>(design.Fields.size());
  // Rows shrink to fit the space between the fields' top and the button band, up to 26 pixels.
  // With ClientHeight 200 and 4 fields, 126/4 = 31 is capped at 26; with 6 fields each row gets
  // 21. max(rows, 1) keeps a design with no fields from dividing by zero.
  const int row = std::min(kRowHeight, (design.ClientHeight - kFieldsTop - kButtonBand) / std::max(rows, 1));
  const int edit_width = design.ClientWidth - kEditLeft - 16;
  int y = kFieldsTop;
  for (const TEditFieldDesign& f : design.Fields) {
    // An empty label text gets no label control, but the edit box keeps its row.
    if (*f.Label) {
      auto& label = Add<kit::Label>();
      label.SetBounds({kLabelLeft, y + 3, kEditLeft - kLabelLeft - 4, kEditHeight});
      kit::Font font = kit::DefaultFont();
      font.color = kFormTextColor;
      label.SetFont(font);
      label.SetCaption(f.Label);
    }
    auto& edit = Add<kit::EditBox>();
    edit.SetBounds({kEditLeft, y, edit_width, kEditHeight});
    edit.SetMaxLength(static_cast<std::size_t>(f.MaxLength));
    if (f.Masked) edit.SetPasswordChar(U'*');
    edit.SetEnabled(f.Enabled);
    edit.SetReadOnly(f.ReadOnly);
    edit.SetHint(f.Hint);
    edit.SetText(f.Initial);
    // If a field appears twice in the design, the later edit box replaces the earlier one here.
    edits_[f.Field] = &edit;
    y += row;
  }
  const int buttons_top = design.ClientHeight - kButtonBand + 6;
  // Both buttons are 75 wide and sit 9 pixels either side of the centre, so the pair is symmetric
  // with an 18-pixel gap.
  ok_ = &AddDialogButton(*this, "ButtonOK", "确定", {design.ClientWidth / 2 - 84, buttons_top, 75, 25});
  ok_->OnClick = [this](kit::Widget&) {
    if (OnOK) OnOK();
  };
  cancel_ = &AddDialogButton(*this, "ButtonCancel", "取消", {design.ClientWidth / 2 + 9, buttons_top, 75, 25});
  cancel_->OnClick = [this](kit::Widget&) {
    if (OnCancel) OnCancel();
  };
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
  // Closing from the title bar takes the same path as the cancel button.
  OnCloseRequest = [this](kit::Window&) {
    if (OnCancel) OnCancel();
  };
  // Typing starts in the first field that takes it, as the first control in tab order.
  kit::EditBox* first_input = nullptr;
  for (const TEditFieldDesign& f : design.Fields) {
    if (!first_input && f.Enabled && !f.ReadOnly) first_input = edits_[f.Field];
  }
  OnShow = [this, first_input](kit::Window&) {
    // Focus that is already set, for example by the logic before showing, is kept.
    if (!focus() && first_input) SetFocusTo(first_input);
  };
}

AccountDialogForm::~AccountDialogForm() { DestroyChildren(); }

void AccountDialogForm::PlaceOver(const kit::Window& main) {
  const TDialogPosition at = CenteredOver(main.left(), main.top(), main.width(), main.height(), width(), height());
  SetBounds({at.Left, at.Top, width(), height()});
}

std::string AccountDialogForm::Text(TEditField field) const {
  return edits_[field] ? edits_[field]->text() : std::string();
}

void AccountDialogForm::SetText(TEditField field, std::string_view text) {
  if (edits_[field]) edits_[field]->SetText(text);
}

void AccountDialogForm::SetFocus(TEditField field) {
  if (edits_[field]) SetFocusTo(edits_[field]);
}

// ok_ is always set by the constructor, so it needs no null check.
void AccountDialogForm::SetOKEnabled(bool enabled) { ok_->SetEnabled(enabled); }

void AccountDialogForm::ShowMessageBox(std::string_view caption, std::string_view text) {
  kit::ShowMessageBox(event_loop(), this, std::string(text), std::string(caption));
}

void AccountDialogForm::ShowHintBox(std::string_view text) { hint_box_.ShowHint(text); }

}  // namespace brevlin::forms
