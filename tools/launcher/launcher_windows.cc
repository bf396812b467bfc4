/*
 * Runs the application object's questions, message boxes and dialogs as kit windows, and reads the
 * gate's server views from the main window. Every box goes through RunBox, which centres it over
 * the main window when there is one and, when a state log is set, logs the box and its answer.
 */
#include "launcher_windows.h"

#include <algorithm>
#include <any>
#include <string>

#include "model/server_items.h"
#include "ui/kit/message_box.h"
#include "ui/skin/main_form.h"
#include "ui/skin/skin_controls.h"
#include "window_watch.h"

namespace brevlin {

namespace {

// The gate's texts separate lines with "\r"; the kit's boxes break at "\n".
std::string BoxText(std::string_view Text) {
  std::string out(Text);
  // For example "a\rb" becomes "a\nb", and a "\r\n" pair becomes two line breaks.
  std::replace(out.begin(), out.end(), '\r', '\n');
  return out;
}

// Gives each modal result the word the state log records; kNone and any value outside the enum
// fall through to "none".
std::string_view ResultName(kit::ModalResult Result) {
  switch (Result) {
    case kit::ModalResult::kOk:
      return "ok";
    case kit::ModalResult::kYes:
      return "yes";
    case kit::ModalResult::kNo:
      return "no";
    case kit::ModalResult::kClose:
      return "close";
    case kit::ModalResult::kCancel:
      return "cancel";
    case kit::ModalResult::kNone:
      break;
  }
  return "none";
}

}  // namespace

// FApp refers to the caller's pointer, so this reads its current value at each call; while it is
// null there is no owner.
const kit::Window* KitAppDialogs::Owner() const { return FApp != nullptr ? FApp->MainForm() : nullptr; }

kit::ModalResult KitAppDialogs::RunBox(const std::string& Text, const std::string& Caption, kit::MessageButtons Buttons,
                                       kit::MessageIcon Icon) {
  kit::MessageDialog box(FLoop, Text, Caption, Buttons, Icon);
  if (Owner() != nullptr) box.CenterOver(*Owner());
  if (FLog != nullptr) WatchDialog(box, "message", *FLog);
  const kit::ModalResult result = box.ShowModal();
  if (FLog != nullptr) FLog->Answer("message", ResultName(result));
  return result;
}

bool KitAppDialogs::AskYesNo(std::string_view Caption, std::string_view Text) {
  if (FLog != nullptr) FLog->Question(Caption, Text);
  // Only a Yes answer counts; No, Close or any other result gives false.
  return RunBox(BoxText(Text), std::string(Caption), kit::MessageButtons::kYesNo, kit::MessageIcon::kWarning) ==
         kit::ModalResult::kYes;
}

void KitAppDialogs::ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) {
  if (FLog != nullptr) FLog->Message(Caption, Text);
  // Only miError gets an icon; every other value shows none.
  RunBox(BoxText(Text), std::string(Caption), kit::MessageButtons::kOk,
         Icon == miError ? kit::MessageIcon::kError : kit::MessageIcon::kNone);
}

// The position arguments are ignored, and Owner() is passed instead.
void KitAppDialogs::ShowNewAccount(const TServerInfo& ServerInfo, int, int, int, int) {
  if (FForms != nullptr && Owner() != nullptr) FForms->OpenNewAccount(*Owner(), ServerInfo);
}
void KitAppDialogs::ShowChangePassword(int, int, int, int) {
  if (FForms != nullptr && Owner() != nullptr) FForms->OpenChangePassword(*Owner());
}
void KitAppDialogs::ShowGetBackPassword(int, int, int, int) {
  if (FForms != nullptr && Owner() != nullptr) FForms->OpenGetBackPassword(*Owner());
}
void KitAppDialogs::ShowGameSetting(int, int, int, int) {
  if (FForms != nullptr && Owner() != nullptr) FForms->OpenGameSetting(*Owner(), FSettings);
}

std::optional<TuCollectionItem*> MainWindowServerViews::TreeNodeAt(int X, int Y) {
  TuTreeView* tree = FApp.TreeView();
  if (tree == nullptr) return std::nullopt;
  kit::TreeNode* node = tree->NodeAt({X, Y});
  if (node == nullptr) return std::nullopt;
  // The fill stores each server's item (owned by the server information) in its node.
  if (const auto* server = std::any_cast<const TServerItem*>(&node->data)) {
    return const_cast<TServerItem*>(*server);
  }
  // A node with no server item gives a null inside the optional, unlike the empty optional given
  // when there is no tree or no node.
  return nullptr;
}

TuCollectionItem* MainWindowServerViews::ComboboxSelection() {
  TMainForm* form = FApp.MainForm();
  if (form == nullptr) return nullptr;
  for (SkinComponent* c : form->components()) {
    // Only the first server combobox among the main window's components is read.
    if (auto* combo = dynamic_cast<TuServerCombobox*>(&c->AsWidget())) {
      return const_cast<TServerItem*>(combo->ServerAt(combo->item_index()));
    }
  }
  return nullptr;
}

}  // namespace brevlin
