/*
 * Sits between TGameSettings and the dialog's view: the constructor fills the resolution list
 * once, LoadConfig copies the settings into the view, and FormCloseQuery copies them back.
 */
#include "game/setting_dialog.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "game/screen_size.h"

namespace brevlin {

TFrmSetting::TFrmSetting(ISettingDialogView& View, const std::vector<std::string>& DisplayModes,
                         std::function<void()> ReChooseGameFolder)
    : FView(View), FScreenSizes(DisplayModes), FReChooseGameFolder(std::move(ReChooseGameFolder)) {
  // The fallback keeps the list non-empty, so index 0, LoadConfig's last choice, always exists.
  if (FScreenSizes.empty()) FScreenSizes = {"800x600", "1024x768"};
  FView.SetScreenSizes(FScreenSizes);
  for (TSettingCheck box : {scMainI, scWindow, scVBlank, sc3D}) FView.SetChecked(box, true);
  FView.SetCheckEnabled(scMainI, false);  // the classic interface is the only one
}

int TFrmSetting::IndexOf(const std::string& Text) const {
  auto it = std::find(FScreenSizes.begin(), FScreenSizes.end(), Text);
  return it == FScreenSizes.end() ? -1 : static_cast<int>(it - FScreenSizes.begin());
}

void TFrmSetting::LoadConfig(const TGameSettings& Settings) {
  // The box is ticked for windowed play, the opposite of FullScreen.
  FView.SetChecked(scWindow, !Settings.FullScreen);
  FView.SetChecked(scVBlank, Settings.VBlank);
  FView.SetChecked(sc3D, Settings.Do3D);
  // Falls back to 1024x768 and then to the first item: 1366x768 against {800x600, 1024x768}
  // selects index 1.
  int index = IndexOf(ScreenSizeText(Settings.ScreenWidth, Settings.ScreenHeight));
  if (index < 0) index = IndexOf("1024x768");
  if (index < 0) index = 0;
  FView.SelectScreenSize(index);
}

bool TFrmSetting::FormCloseQuery(bool ClosedWithOK, TGameSettings& Settings) {
  if (!ClosedWithOK) return true;
  Settings.FullScreen = !FView.Checked(scWindow);
  Settings.VBlank = FView.Checked(scVBlank);
  Settings.Do3D = FView.Checked(sc3D);
  // An empty or unparsable selection leaves the stored size unchanged.
  if (std::optional<std::pair<int, int>> size = ParseScreenSize(FView.SelectedScreenSize(), 'x')) {
    std::tie(Settings.ScreenWidth, Settings.ScreenHeight) = *size;
  }
  return true;
}

void TFrmSetting::LabHomePathClick() {
  if (FReChooseGameFolder) FReChooseGameFolder();
}

}  // namespace brevlin
