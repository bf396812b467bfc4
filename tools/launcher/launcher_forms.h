// The launcher's dialog windows, made once after the login-gate session (whose replies
// drive the account dialogs) and reused for every opening.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/dir_choose.h"
#include "gate/gate_session.h"
#include "platform/clock.h"
#include "ui/forms/account_dialogs.h"
#include "ui/forms/dir_choose_form.h"
#include "ui/forms/hint_box_form.h"
#include "ui/forms/setting_form.h"

namespace brevlin {

struct LauncherFormsLinks {
  kit::EventLoop& Loop;
  const platform::IClock& Clock;
  TGateSession& Gate;
  // The game-folder chooser the settings dialog's link opens again.
  GameFolderContext& Folders;
  std::vector<std::string> DisplayModes;
  // The player's settings file.
  std::filesystem::path SettingFile;
};

class LauncherForms {
 public:
  explicit LauncherForms(LauncherFormsLinks Links);
  // The gate must not reach the dialogs once they are gone.
  ~LauncherForms();
  LauncherForms(const LauncherForms&) = delete;
  LauncherForms& operator=(const LauncherForms&) = delete;

  void OpenNewAccount(const kit::Window& Main, const TServerInfo& Server) { FNewAccount.Open(Main, Server); }
  void OpenChangePassword(const kit::Window& Main) { FChangePassword.Open(Main); }
  void OpenGetBackPassword(const kit::Window& Main) { FGetBackPassword.Open(Main); }
  // Saves the settings when the dialog closes with OK.
  void OpenGameSetting(const kit::Window& Main, TGameSettings& Settings);

  kit::Window& NewAccountWindow() { return FNewAccount.form; }
  kit::Window& ChangePasswordWindow() { return FChangePassword.form; }
  kit::Window& GetBackPasswordWindow() { return FGetBackPassword.form; }
  kit::Window& SettingWindow() { return FSetting.form; }

 private:
  LauncherFormsLinks FLinks;
  forms::HintBoxForm FHintBox;
  forms::NewAccountDialog FNewAccount;
  forms::ChangePasswordDialog FChangePassword;
  forms::GetBackPasswordDialog FGetBackPassword;
  forms::DirChooseForm FFolderChooser;
  forms::SettingDialog FSetting;
};

}  // namespace brevlin
