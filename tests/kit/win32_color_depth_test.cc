// The colour-depth repair on a real display (Xvfb under Wine). A display at 32 bits per
// pixel is left alone; at another depth the change to 32 is asked for, and a refusal
// comes back with the system's code (Wine on a 16-bit X display refuses with -2). The
// ctest entry that runs on a 16-bit display names that depth in BREVLIN_DISPLAY_BITS, so
// a run on another display fails instead of passing on the wrong branch.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>

#include "platform/color_depth.h"

namespace brevlin::platform {
namespace {

DWORD CurrentBits() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return mode.dmBitsPerPel;
}

TEST(ColorDepth, ThirtyTwoBitsStayOtherDepthsAreChangedOrTheRefusalReported) {
  const DWORD before = CurrentBits();
  ASSERT_NE(before, 0u);
  if (const char* expected = std::getenv("BREVLIN_DISPLAY_BITS")) {
    ASSERT_EQ(before, static_cast<DWORD>(std::atoi(expected)));
  }
  const std::optional<long> refused = RepairColorDepth();
  const DWORD after = CurrentBits();
  ChangeDisplaySettingsA(nullptr, 0);  // the stored mode again, whatever happened

  if (before == 32) {
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(after, 32u);
  } else if (refused) {
    EXPECT_NE(*refused, DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(after, 32u) << "no refusal reported, yet the depth is still " << after;
  }
}

}  // namespace
}  // namespace brevlin::platform
