/*
 * Shows a modal box with a label and an edit field, and returns the typed text only when the box
 * closes with OK. The window is a local, so it is destroyed when the function returns.
 */
#include "ui/forms/folder_prompt.h"

#include "ui/forms/dialog_controls.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/label.h"

namespace brevlin::forms {

std::optional<std::string> PromptForFolder(kit::EventLoop& loop, const kit::Window* owner, std::string_view title) {
  const std::string caption(title);
  // The box is centred on the desktop only when there is no owner; otherwise CenterOver below
  // places it over the owner.
  kit::Window box(loop, DialogSpec(caption.c_str(), 360, 96, false, owner == nullptr));
  box.SetColor(kit::kFaceColor);
  auto& label = box.Add<kit::Label>();
  label.SetBounds({10, 8, 340, 16});
  label.SetCaption(std::string(title));
  auto& edit = box.Add<kit::EditBox>();
  edit.SetName("EditFolder");
  edit.SetBounds({10, 30, 340, 22});
  auto& ok = AddDialogButton(box, "BtnOK", "确定", {192, 62, 75, 25}, kit::ModalResult::kOk);
  auto& cancel = AddDialogButton(box, "BtnCancel", "取消", {275, 62, 75, 25}, kit::ModalResult::kCancel);
  box.SetDefaultButton(&ok);
  box.SetCancelButton(&cancel);
  if (owner) box.CenterOver(*owner);
  box.SetFocusTo(&edit);
  if (box.ShowModal() != kit::ModalResult::kOk || edit.text().empty()) return std::nullopt;
  return edit.text();
}

}  // namespace brevlin::forms
