// TFrmSetting: the logic of the game settings dialog. It is created once at start-up
// (its resolution list then stays), shows the current settings each time it opens and
// copies the player's choice back only when the dialog closes with OK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/setting_dialog_view.h"
#include "state/launcher_state.h"

namespace brevlin {

class TFrmSetting {
 public:
  // `ReChooseGameFolder` runs when the player clicks the game-folder link.
  TFrmSetting(ISettingDialogView& View, const std::vector<std::string>& DisplayModes,
              std::function<void()> ReChooseGameFolder);

  void LoadConfig(const TGameSettings& Settings);
  // Always lets the dialog close.
  bool FormCloseQuery(bool ClosedWithOK, TGameSettings& Settings);

  void LabHomePathClick();
  void LabHomePathMouseEnter() { FView.SetHomePathLinkHot(true); }
  void LabHomePathMouseLeave() { FView.SetHomePathLinkHot(false); }

  const std::vector<std::string>& ScreenSizes() const { return FScreenSizes; }

 private:
  int IndexOf(const std::string& Text) const;

  ISettingDialogView& FView;
  std::vector<std::string> FScreenSizes;
  std::function<void()> FReChooseGameFolder;
};

}  // namespace brevlin
