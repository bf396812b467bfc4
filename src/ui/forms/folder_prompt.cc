#include "ui/forms/folder_prompt.h"

#include "ui/kit/button.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/label.h"

namespace brevlin::forms {

std::optional<std::string> PromptForFolder(kit::EventLoop& loop, const kit::Window* owner, std::string_view title) {
  kit::WindowSpec spec;
  spec.title = std::string(title);
  spec.bounds = {0, 0, 360, 96};
  spec.borderless = false;
  spec.centered = owner == nullptr;
  kit::Window box(loop, spec);
  box.SetColor(kit::kFaceColor);
  auto& label = box.Add<kit::Label>();
  label.SetBounds({10, 8, 340, 16});
  label.SetCaption(std::string(title));
  auto& edit = box.Add<kit::EditBox>();
  edit.SetName("EditFolder");
  edit.SetBounds({10, 30, 340, 22});
  auto& ok = box.Add<kit::Button>();
  ok.SetCaption("确定");
  ok.SetBounds({192, 62, 75, 25});
  ok.SetModalResult(kit::ModalResult::kOk);
  auto& cancel = box.Add<kit::Button>();
  cancel.SetCaption("取消");
  cancel.SetBounds({275, 62, 75, 25});
  cancel.SetModalResult(kit::ModalResult::kCancel);
  box.SetDefaultButton(&ok);
  box.SetCancelButton(&cancel);
  if (owner) box.CenterOver(*owner);
  box.SetFocusTo(&edit);
  if (box.ShowModal() != kit::ModalResult::kOk || edit.text().empty()) return std::nullopt;
  return edit.text();
}

}  // namespace brevlin::forms
