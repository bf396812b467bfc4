// The small interface between the settings dialog's logic and its drawn form. The form
// implements it; tests fake it. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brevlin {

enum TSettingCheck : std::uint8_t { scMainI, scWindow, scVBlank, sc3D };

class ISettingDialogView {
 public:
  virtual ~ISettingDialogView() = default;
  virtual bool Checked(TSettingCheck Box) const = 0;
  virtual void SetChecked(TSettingCheck Box, bool Checked) = 0;
  virtual void SetCheckEnabled(TSettingCheck Box, bool Enabled) = 0;
  // The resolution drop-down list.
  virtual void SetScreenSizes(const std::vector<std::string>& Items) = 0;
  virtual void SelectScreenSize(int Index) = 0;
  virtual std::string SelectedScreenSize() const = 0;  // empty when none is selected
  // The "choose the game folder again" link: blue while the mouse is over it.
  virtual void SetHomePathLinkHot(bool Hot) = 0;
};

}  // namespace brevlin
