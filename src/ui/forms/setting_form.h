// TFrmSetting's drawn form: resolution list, the four check boxes, the link that chooses
// the game folder again, OK (default) and Cancel. SettingDialog joins it to its logic:
// Execute shows the current settings, runs the form modally and stores the choice only
// when it closed with OK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/setting_dialog.h"
#include "game/setting_dialog_view.h"
#include "ui/kit/button.h"
#include "ui/kit/check_box.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/label.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

class SettingForm : public kit::Window, public ISettingDialogView {
 public:
  explicit SettingForm(kit::EventLoop& loop);
  ~SettingForm() override;

  kit::CheckBox& check(TSettingCheck box) const { return *checks_[box]; }
  kit::ComboBox& screen_size() const { return *screen_size_; }
  kit::Label& home_path_link() const { return *home_path_; }
  kit::Button& ok_button() const { return *ok_; }
  kit::Button& cancel_button() const { return *cancel_; }

  // ISettingDialogView.
  bool Checked(TSettingCheck box) const override { return checks_[box]->checked(); }
  void SetChecked(TSettingCheck box, bool checked) override { checks_[box]->SetChecked(checked); }
  void SetCheckEnabled(TSettingCheck box, bool enabled) override { checks_[box]->SetEnabled(enabled); }
  void SetScreenSizes(const std::vector<std::string>& items) override { screen_size_->SetItems(items); }
  void SelectScreenSize(int index) override { screen_size_->SetItemIndex(index); }
  std::string SelectedScreenSize() const override;
  void SetHomePathLinkHot(bool hot) override;

 private:
  kit::CheckBox* checks_[sc3D + 1] = {};
  kit::ComboBox* screen_size_ = nullptr;
  kit::Label* home_path_ = nullptr;
  kit::Button* ok_ = nullptr;
  kit::Button* cancel_ = nullptr;
};

class SettingDialog {
 public:
  SettingDialog(kit::EventLoop& loop, const std::vector<std::string>& display_modes,
                std::function<void()> re_choose_game_folder);
  // True when closed with OK; `settings` then holds the choice.
  bool Execute(const kit::Window& main, TGameSettings& settings);

  SettingForm form;
  TFrmSetting logic;
};

}  // namespace brevlin::forms
