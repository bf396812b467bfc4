/*
 * Switches the primary display to 32 bits per pixel when it runs at another depth, keeping the
 * rest of its current mode. The answer is empty when the mode cannot be read, is already 32-bit or
 * changes successfully; otherwise it is the failure code of ChangeDisplaySettingsA.
 */
#include <windows.h>

#include <cstring>

#include "platform/color_depth.h"

namespace brevlin::platform {

std::optional<long> RepairColorDepth() {
  // The last device that calls itself primary; none found reads the default device.
  char primary[sizeof(DISPLAY_DEVICEA::DeviceName)] = {};
  DISPLAY_DEVICEA device{};
  device.cb = sizeof device;
  for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
    if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
      std::memcpy(primary, device.DeviceName, sizeof primary);
      primary[sizeof primary - 1] = '\0';
    }
    device = {};
    device.cb = sizeof device;
  }
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(primary[0] != '\0' ? primary : nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
  if (mode.dmBitsPerPel == 32) return std::nullopt;
  mode.dmBitsPerPel = 32;
  mode.dmFields |= DM_BITSPERPEL;
  // Flags 0 changes the mode for the current session only, without storing it in the registry.
  const LONG result = ChangeDisplaySettingsA(&mode, 0);
  if (result != DISP_CHANGE_SUCCESSFUL) return static_cast<long>(result);
  return std::nullopt;
}

}  // namespace brevlin::platform
