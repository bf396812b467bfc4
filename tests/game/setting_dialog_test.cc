// The settings dialog's logic against a faked form.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/setting_dialog.h"

namespace brevlin {
namespace {

// Records what the dialog does in public fields. Checked uses at(), so reading a box the dialog
// never set throws std::out_of_range.
class FakeSettingView : public ISettingDialogView {
 public:
  bool Checked(TSettingCheck Box) const override { return checked.at(Box); }
  void SetChecked(TSettingCheck Box, bool Checked) override { checked[Box] = Checked; }
  void SetCheckEnabled(TSettingCheck Box, bool Enabled) override { enabled[Box] = Enabled; }
  // A new list clears the selection, so a later SelectedScreenSize returns "" until the dialog
  // picks an item.
  void SetScreenSizes(const std::vector<std::string>& Items) override {
    items = Items;
    selected = -1;
  }
  void SelectScreenSize(int Index) override { selected = Index; }
  std::string SelectedScreenSize() const override {
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[selected] : "";
  }
  void SetHomePathLinkHot(bool Hot) override { link_hot = Hot; }

  std::map<TSettingCheck, bool> checked, enabled;
  std::vector<std::string> items;
  int selected = -1;
  bool link_hot = false;
};

const std::vector<std::string> kModes = {"800x600", "1024x768", "1280x1024"};

TGameSettings Sized(int w, int h) {
  TGameSettings s;
  s.ScreenWidth = w;
  s.ScreenHeight = h;
  return s;
}

TEST(SettingDialog, CreatedWithAllBoxesCheckedAndTheClassicBoxFixed) {
  FakeSettingView view;
  // No folder chooser is given here.
  TFrmSetting dialog(view, kModes, nullptr);
  EXPECT_EQ(view.items, kModes);
  // All four boxes start checked, and scMainI is also set disabled.
  for (TSettingCheck box : {scMainI, scWindow, scVBlank, sc3D}) EXPECT_TRUE(view.checked[box]) << int(box);
  EXPECT_FALSE(view.enabled.at(scMainI));
}

TEST(SettingDialog, NoDisplayModesOffersTwoSizes) {
  FakeSettingView view;
  // With no display modes, the dialog offers 800x600 and 1024x768.
  TFrmSetting dialog(view, {}, nullptr);
  EXPECT_EQ(view.items, (std::vector<std::string>{"800x600", "1024x768"}));
}

TEST(SettingDialog, ShowsTheSettingsWindowedMeaningNotFullScreen) {
  FakeSettingView view;
  TFrmSetting dialog(view, kModes, nullptr);
  TGameSettings s = Sized(1280, 1024);
  s.FullScreen = true;
  s.VBlank = false;
  s.Do3D = true;
  dialog.LoadConfig(s);
  // The window box is the inverse of FullScreen: full screen on shows it unchecked.
  EXPECT_FALSE(view.checked[scWindow]);
  EXPECT_FALSE(view.checked[scVBlank]);
  EXPECT_TRUE(view.checked[sc3D]);
  EXPECT_EQ(view.SelectedScreenSize(), "1280x1024");
}

TEST(SettingDialog, SizeNotListedFallsBackTo1024x768ThenTheFirst) {
  struct Case {
    std::vector<std::string> modes;
    std::string expected;
  };
  // 1660x900 is not listed, so 1024x768 is chosen when present. Otherwise the first item is
  // chosen.
  for (const Case& c : {Case{kModes, "1024x768"}, Case{{"1280x1024", "1920x1080"}, "1280x1024"}}) {
    FakeSettingView view;
    TFrmSetting dialog(view, c.modes, nullptr);
    dialog.LoadConfig(Sized(1660, 900));
    EXPECT_EQ(view.SelectedScreenSize(), c.expected);
  }
}

TEST(SettingDialog, OKCopiesTheChoiceBackCancelLeavesTheSettings) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    FakeSettingView view;
    TFrmSetting dialog(view, kModes, nullptr);
    TGameSettings s = Sized(1660, 900);  // from the main window's quick list, not listed here
    dialog.LoadConfig(s);
    // Unchecking the window box asks for full screen.
    view.checked[scWindow] = false;
    view.checked[scVBlank] = false;
    view.checked[sc3D] = false;
    // The dialog may close either way. On OK the boxes and the shown size are written, so the
    // unlisted 1660x900 becomes the fallback 1024x768. On cancel s stays untouched.
    EXPECT_TRUE(dialog.FormCloseQuery(ok, s));
    if (ok) {
      EXPECT_TRUE(s.FullScreen);
      EXPECT_FALSE(s.VBlank);
      EXPECT_FALSE(s.Do3D);
      EXPECT_EQ(std::pair(s.ScreenWidth, s.ScreenHeight), std::pair(1024, 768));
    } else {
      EXPECT_EQ(s, Sized(1660, 900));
    }
  }
}

TEST(SettingDialog, GameFolderLinkRunsTheChooserAndLightsUp) {
  FakeSettingView view;
  int runs = 0;
  // The chooser callback only counts its calls.
  TFrmSetting dialog(view, kModes, [&] { ++runs; });
  // Entering lights the link and leaving darkens it. A click runs the chooser exactly once.
  dialog.LabHomePathMouseEnter();
  EXPECT_TRUE(view.link_hot);
  dialog.LabHomePathClick();
  EXPECT_EQ(runs, 1);
  dialog.LabHomePathMouseLeave();
  EXPECT_FALSE(view.link_hot);
}

}  // namespace
}  // namespace brevlin
