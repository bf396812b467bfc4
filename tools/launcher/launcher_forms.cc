/*
 * Builds the dialogs once, with the three account dialogs sharing one hint box, and lends their
 * logic to the gate session until destruction.
 */
#include "launcher_forms.h"

#include <utility>

#include "game/game_home.h"
#include "game/game_settings_file.h"
#include "game/launcher_scripts.h"

namespace brevlin {

// Members start in declaration order, so FLinks is filled before the dialogs read Loop, Gate and
// Clock from it.
LauncherForms::LauncherForms(LauncherFormsLinks Links)
    : FLinks(std::move(Links)),
      FHintBox(FLinks.Loop),
      FNewAccount(FLinks.Loop, FHintBox, FLinks.Gate, FLinks.Clock),
      FChangePassword(FLinks.Loop, FHintBox, FLinks.Gate, FLinks.Clock),
      FGetBackPassword(FLinks.Loop, FHintBox, FLinks.Gate, FLinks.Clock),
      FFolderChooser(FLinks.Loop),
      FSetting(FLinks.Loop, FLinks.DisplayModes,
               [this] { ReChooseGameFolder(FLinks.Folders, FFolderChooser, RestartThisLauncher); }) {
  FLinks.Gate.SetDialogs(&FNewAccount.logic, &FChangePassword.logic, &FGetBackPassword.logic);
}

LauncherForms::~LauncherForms() { FLinks.Gate.SetDialogs(nullptr, nullptr, nullptr); }

void LauncherForms::OpenGameSetting(const kit::Window& Main, TGameSettings& Settings) {
  // Nothing is written unless Execute reports true.
  if (FSetting.Execute(Main, Settings)) SaveGameSetting(Settings, FLinks.SettingFile);
}

}  // namespace brevlin
