/*
 * Builds the settings window and joins it to TFrmSetting. SettingForm implements
 * ISettingDialogView over its own controls and keeps the check boxes in an array indexed by
 * TSettingCheck. SettingDialog owns both the form and the logic and turns the folder label's mouse
 * events into the logic's click and hover calls. Execute loads the settings, runs the form modally
 * and passes the outcome to FormCloseQuery.
 */
#include "ui/forms/setting_form.h"

#include <utility>

#include "ui/forms/dialog_controls.h"

namespace brevlin::forms {
namespace {

// A tool window with its own title bar.
kit::WindowSpec Spec() { return DialogSpec("游戏设置", 258, 169, false); }

}  // namespace

SettingForm::SettingForm(kit::EventLoop& loop) : Window(loop, Spec()) {
  SetColor(kit::kFaceColor);
  // Added in the form's tab order.
  auto& size_label = Add<kit::Label>();
  size_label.SetName("LabelDisplaySize");
  size_label.SetBounds({16, 17, 48, 16});
  size_label.SetCaption("分辨率");
  auto add_check = [this](TSettingCheck box, const char* name, const char* caption, kit::Rect at) {
    auto& c = Add<kit::CheckBox>();
    c.SetName(name);
    c.SetCaption(caption);
    c.SetBounds(at);
    // Every box starts checked until the view's SetChecked changes it.
    c.SetChecked(true);
    // checks_ holds sc3D + 1 slots, so every TSettingCheck used here must lie between 0 and sc3D.
    checks_[box] = &c;
  };
  add_check(scMainI, "chkMainI", "经典界面", {16, 48, 100, 18});
  add_check(scWindow, "chkWindow", "窗口模式", {136, 48, 100, 18});
  screen_size_ = &Add<kit::ComboBox>();
  screen_size_->SetName("cbbScreenSize");
  screen_size_->SetBounds({70, 13, 170, 22});
  auto& bevel = Add<Bevel>();
  bevel.SetBounds({8, 126, 242, 2});
  ok_ = &AddDialogButton(*this, "BitBtn1", "确定", {88, 136, 75, 25}, kit::ModalResult::kOk);
  cancel_ = &AddDialogButton(*this, "BitBtn2", "取消", {172, 136, 75, 25}, kit::ModalResult::kCancel);
  home_path_ = &Add<kit::Label>();
  home_path_->SetName("LabHomePath");
  home_path_->SetBounds({16, 100, 140, 16});
  home_path_->SetCaption("重新设置Zenth目录");
  SetHomePathLinkHot(false);
  add_check(scVBlank, "chkVBlank", "垂直同步", {16, 74, 100, 18});
  add_check(sc3D, "chk3D", "3D加速", {136, 74, 100, 18});
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
}

SettingForm::~SettingForm() { DestroyChildren(); }

std::string SettingForm::SelectedScreenSize() const {
  // With no selection (index below zero) the result is an empty string, not whatever text the
  // combo box holds.
  return screen_size_->item_index() >= 0 ? screen_size_->text() : std::string();
}

void SettingForm::SetHomePathLinkHot(bool hot) {
  kit::Font font = kit::DefaultFont();
  font.underline = true;
  font.color = hot ? kit::Color::Rgb(0, 0, 255) : kit::Color::Rgb(0, 0, 0);
  home_path_->SetFont(font);
}

SettingDialog::SettingDialog(kit::EventLoop& loop, const std::vector<std::string>& display_modes,
                             std::function<void()> re_choose_game_folder)
    : form(loop), logic(form, display_modes, std::move(re_choose_game_folder)) {
  kit::Label& link = form.home_path_link();
  // A label has no click of its own: a left release over it is the click.
  link.OnMouseUp = [this](kit::Widget& self, const kit::MouseEvent& ev) {
    if (ev.button == kit::MouseButton::kLeft && self.HitTest(ev.pos)) logic.LabHomePathClick();
  };
  link.OnMouseEnter = [this](kit::Widget&) { logic.LabHomePathMouseEnter(); };
  link.OnMouseLeave = [this](kit::Widget&) { logic.LabHomePathMouseLeave(); };
}

bool SettingDialog::Execute(const kit::Window& main, TGameSettings& settings) {
  logic.LoadConfig(settings);
  form.CenterOver(main);
  const bool ok = form.ShowModal() == kit::ModalResult::kOk;
  // This runs for OK and for Cancel alike; the flag tells the logic whether to store the choice
  // into settings.
  logic.FormCloseQuery(ok, settings);
  return ok;
}

}  // namespace brevlin::forms
