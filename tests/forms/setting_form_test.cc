// The settings dialog: its look, what OK stores and Cancel leaves, the keys, the
// game-folder link.
#include <gtest/gtest.h>

#include "form_test_support.h"
#include "ui/forms/setting_form.h"

namespace brevlin::forms::testing {
namespace {

const std::vector<std::string> kModes = {"800x600", "1024x768", "1280x800", "1920x1080"};

class SettingFormTest : public FormTest {
 protected:
  int rechosen = 0;
  SettingDialog dialog{loop, kModes, [this] { ++rechosen; }};
};

TEST_F(SettingFormTest, LooksRight) {
  TGameSettings settings;
  settings.FullScreen = true;
  settings.ScreenWidth = 1280;
  settings.ScreenHeight = 800;
  dialog.logic.LoadConfig(settings);
  dialog.form.Show();
  ExpectGolden(Frame(dialog.form), "settings");
}

TEST_F(SettingFormTest, OkStoresTheControlsAndCancelKeepsTheSettings) {
  struct Case {
    kit::Key key;
    bool stored;
  };
  for (const Case& c : {Case{kit::Key::kEnter, true}, Case{kit::Key::kEscape, false}}) {
    SCOPED_TRACE(c.stored ? "Enter" : "Escape");
    TGameSettings settings;  // windowed, vsync, 3D, 1024x768
    // The player picks the last resolution, unticks windowed and 3D, then closes; all
    // of it reaches the dialog while it runs modally.
    loop.Post([&] { dialog.form.screen_size().SetItemIndex(3); });
    host.Click(Id(dialog.form), CenterOf(dialog.form.check(scWindow)));
    host.Click(Id(dialog.form), CenterOf(dialog.form.check(sc3D)));
    host.Key(Id(dialog.form), c.key);
    EXPECT_EQ(dialog.Execute(*main, settings), c.stored);
    TGameSettings expected;
    if (c.stored) {
      expected.FullScreen = true;
      expected.Do3D = false;
      expected.ScreenWidth = 1920;
      expected.ScreenHeight = 1080;
    }
    EXPECT_EQ(settings, expected);
  }
}

TEST_F(SettingFormTest, ShowsTheSettingsWithClassicLookFixedAndCentresOverTheMainWindow) {
  TGameSettings settings;
  settings.FullScreen = true;  // "窗口化" 1 in the file: the box shows unticked
  settings.VBlank = false;
  settings.ScreenWidth = 1660;  // not listed: 1024x768 is selected
  settings.ScreenHeight = 900;
  dialog.Execute(*main, settings);
  EXPECT_FALSE(dialog.form.check(scWindow).checked());
  EXPECT_FALSE(dialog.form.check(scVBlank).checked());
  EXPECT_TRUE(dialog.form.check(sc3D).checked());
  EXPECT_TRUE(dialog.form.check(scMainI).checked());
  EXPECT_FALSE(dialog.form.check(scMainI).enabled());
  EXPECT_EQ(dialog.form.SelectedScreenSize(), "1024x768");
  EXPECT_EQ(dialog.form.bounds().Origin(), (kit::Point{100 + (700 - 258) / 2, 100 + (500 - 169) / 2}));
}

TEST_F(SettingFormTest, GameFolderLinkTurnsBlueUnderTheMouseAndChoosesAgainOnClick) {
  dialog.form.Show();
  Pump();
  kit::Label& link = dialog.form.home_path_link();
  EXPECT_EQ(link.font().color, kit::Color::Rgb(0, 0, 0));
  EXPECT_TRUE(link.font().underline);
  host.MouseMove(Id(dialog.form), CenterOf(link));
  Pump();
  EXPECT_EQ(link.font().color, kit::Color::Rgb(0, 0, 255));
  ClickOn(link);
  EXPECT_EQ(rechosen, 1);
  host.MouseMove(Id(dialog.form), {2, 2});
  Pump();
  EXPECT_EQ(link.font().color, kit::Color::Rgb(0, 0, 0));
}

}  // namespace
}  // namespace brevlin::forms::testing
