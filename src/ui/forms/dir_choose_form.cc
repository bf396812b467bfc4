/*
 * Builds the folder chooser's window and connects it to a TfrmDirChoose through IDirChooseView.
 * The constructor lays out the labels, the list and the buttons once. ShowModal wires the
 * controls' handlers to the chooser for a single modal run and unhooks them afterwards. OK, Cancel
 * and the window's close request all pass through TryClose, which closes only when the chooser's
 * FormCloseQuery agrees.
 */
#include "ui/forms/dir_choose_form.h"

#include <string>
#include <utility>

#include "game/dir_choose.h"
#include "ui/forms/dialog_controls.h"
#include "ui/forms/folder_prompt.h"
#include "ui/kit/message_box.h"

namespace brevlin::forms {
namespace {

// A dialog border, centred on the desktop.
kit::WindowSpec Spec() { return DialogSpec("请选择Zenth安装路径", 385, 161, false, true); }

}  // namespace

DirChooseForm::DirChooseForm(kit::EventLoop& loop) : Window(loop, Spec()) {
  SetColor(kit::kFaceColor);
  caption_ = &Add<kit::Label>();
  caption_->SetName("LabCaption");
  caption_->SetBounds({8, 8, 369, 16});
  auto& bevel = Add<Bevel>();
  bevel.SetBounds({8, 28, 369, 2});
  search_ = &Add<kit::Label>();
  search_->SetName("LabSearch");
  search_->SetBounds({8, 136, 196, 16});
  ok_ = &AddDialogButton(*this, "BtnOK", "确定", {214, 131, 75, 25});
  cancel_ = &AddDialogButton(*this, "BtnCancel", "取消", {302, 131, 75, 25});
  dirs_ = &Add<kit::ListBox>();
  dirs_->SetName("ListClientDirs");
  dirs_->SetBounds({8, 36, 281, 88});
  search_button_ = &AddDialogButton(*this, "BtnSearch", "", {297, 36, 80, 25});
  choose_ = &AddDialogButton(*this, "BtnChoose", "手工选择", {297, 68, 80, 25});
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
  // BrowseForFolder calls whatever BrowseHandler holds at the time of the call, so replacing it
  // changes how folders are asked for, and clearing it makes every browse return nothing.
  BrowseHandler = [this](std::string_view title) { return PromptForFolder(event_loop(), this, title); };
}

DirChooseForm::~DirChooseForm() { DestroyChildren(); }

void DirChooseForm::SetButtonsEnabled(bool enabled) {
  // The search button is left out here, so it stays clickable and can still act as the stop button
  // while a search runs.
  for (kit::Button* b : {choose_, ok_, cancel_}) b->SetEnabled(enabled);
}

void DirChooseForm::ShowDirs(const std::vector<std::string>& dirs, int selected) {
  dirs_->SetItems(dirs);
  dirs_->SetItemIndex(selected);
}

void DirChooseForm::TryClose(TfrmDirChoose& chooser, bool cancelling) {
  // Cancel, the close box and OK all ask the chooser first; a cancelling close ends with kCancel,
  // and only OK ends with kOk, the result that ShowModal tests.
  if (chooser.FormCloseQuery(cancelling)) Close(cancelling ? kit::ModalResult::kCancel : kit::ModalResult::kOk);
}

void DirChooseForm::Attach(TfrmDirChoose& chooser) {
  // These lambdas hold a reference to the chooser, so Detach must cut them off before that chooser
  // is destroyed.
  dirs_->OnChange = [&chooser](kit::ListBox& list) { chooser.SelectIndex(list.item_index()); };
  search_button_->OnClick = [&chooser](kit::Widget&) { chooser.BtnSearchClick(); };
  choose_->OnClick = [&chooser](kit::Widget&) { chooser.BtnChooseClick(); };
  ok_->OnClick = [this, &chooser](kit::Widget&) { TryClose(chooser, false); };
  cancel_->OnClick = [this, &chooser](kit::Widget&) { TryClose(chooser, true); };
  OnCloseRequest = [this, &chooser](kit::Window&) { TryClose(chooser, true); };
}

void DirChooseForm::Detach() {
  for (kit::Button* b : {search_button_, choose_, ok_, cancel_}) b->OnClick = nullptr;
  dirs_->OnChange = nullptr;
  // Closing without a chooser to ask is always allowed.
  OnCloseRequest = nullptr;
}

bool DirChooseForm::ShowModal(TfrmDirChoose& chooser) {
  Attach(chooser);
  // The result is true only for kOk; every other way of closing counts as no choice.
  const bool ok = Window::ShowModal() == kit::ModalResult::kOk;
  // The chooser may be gone after this; nothing may call it any more.
  Detach();
  return ok;
}

std::optional<std::string> DirChooseForm::BrowseForFolder(std::string_view title) {
  return BrowseHandler ? BrowseHandler(title) : std::nullopt;
}

void DirChooseForm::ShowWarning(std::string_view caption, std::string_view text) {
  kit::ShowMessageBox(event_loop(), this, std::string(text), std::string(caption), kit::MessageButtons::kOk,
                      kit::MessageIcon::kWarning);
}

}  // namespace brevlin::forms
