// The fixed actions of the skin buttons, and how labels and images take the mouse.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "skin_test_support.h"
#include "ui/kit/window.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"

namespace brevlin::testing {
namespace {

// Each OnPlainForm call replaces the previous plain form, destroying it together with the control
// a prior call returned. The new form sits at 100,100 sized 300 x 200, with the control at 20,20
// sized 100 x 40. The Pump lets the show complete before the test clicks.
class SkinControlsTest : public SkinFormTest {
 protected:
  // A plain skinnable form (not the main window) with one control on it.
  template <class T, class... Args>
  T& OnPlainForm(Args&&... args) {
    kit::WindowSpec spec;
    spec.bounds = {100, 100, 300, 200};
    plain = std::make_unique<TuForm>(loop, spec);
    auto control = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *control;
    ref.SetBounds({20, 20, 100, 40});
    plain->InsertComponent(*plain, std::move(control));
    plain->Show();
    Pump();
    return ref;
  }

  std::unique_ptr<TuForm> plain;
};

// OnClick always runs first and the kind's fixed action, if it has one, runs after it. Minimize
// only minimizes the form, and even the close kind leaves the form showing, because closing goes
// to the application.
TEST_F(SkinControlsTest, EachButtonKindRunsItsActionAfterTheClickEvent) {
  struct Case {
    SkinButtonKind kind;
    const char* action;  // empty: none
  };
  const Case cases[] = {
      {SkinButtonKind::kImage, ""},
      {SkinButtonKind::kURL, "OpenURL http://zenth.example/pay"},
      {SkinButtonKind::kStart, "StartGame"},
      {SkinButtonKind::kMinimize, ""},
      {SkinButtonKind::kClose, "CloseLauncher"},
      {SkinButtonKind::kConfig, "ShowGameSetting"},
      {SkinButtonKind::kRegister, "ShowNewAccount"},
      {SkinButtonKind::kChangePass, "ShowChangePassword"},
      {SkinButtonKind::kGetBackPass, "ShowGetBackPassword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ButtonClassName(c.kind)));
    app.calls.clear();
    auto& button = OnPlainForm<TuImageButton>(c.kind, state);
    button.SetURL("http://zenth.example/pay");
    button.OnClick = [this](kit::Widget&) { app.calls.push_back("OnClick"); };
    ClickOn(button);
    std::vector<std::string> expected = {"OnClick"};
    // An empty action string adds nothing, so image and minimize buttons expect only OnClick.
    if (*c.action) expected.push_back(c.action);
    EXPECT_EQ(app.calls, expected);
    EXPECT_EQ(host.Find(Id(*plain))->minimized(), c.kind == SkinButtonKind::kMinimize);
    EXPECT_TRUE(plain->showing());
  }
}

// The fake application records whether the caller was enabled while its action ran. The button
// must be disabled during that one call and enabled again afterwards, whether the action returned
// or threw.
TEST_F(SkinControlsTest, LinkAndStartButtonsAreDisabledDuringTheirActionAndComeBackWhenItFails) {
  for (SkinButtonKind kind : {SkinButtonKind::kURL, SkinButtonKind::kStart}) {
    for (bool fail : {false, true}) {
      SCOPED_TRACE(std::string(ButtonClassName(kind)) + (fail ? " failing" : ""));
      app.caller_enabled.clear();
      app.fail = fail;
      auto& button = OnPlainForm<TuImageButton>(kind, state);
      app.caller = &button;
      ClickOn(button);  // a failure that escaped would throw out of the loop here
      EXPECT_EQ(app.caller_enabled, std::vector<bool>{false});
      EXPECT_TRUE(button.enabled());
      app.caller = nullptr;
    }
  }
}

// With no application set, start does nothing and stays enabled, while close falls back to closing
// its own form with a modal result of kClose.
TEST_F(SkinControlsTest, WithoutAnApplicationTheCloseButtonClosesItsFormAndOthersDoNothing) {
  state.AppIntf = nullptr;
  auto& start = OnPlainForm<TuImageButton>(SkinButtonKind::kStart, state);
  ClickOn(start);
  EXPECT_TRUE(plain->showing());
  EXPECT_TRUE(start.enabled());
  auto& close = OnPlainForm<TuImageButton>(SkinButtonKind::kClose, state);
  ClickOn(close);
  EXPECT_FALSE(plain->showing());
  EXPECT_EQ(plain->modal_result(), kit::ModalResult::kClose);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(SkinControlsTest, LabelsImagesAndTheBareFormMoveAPlainForm) {
  // Every OnPlainForm call makes a fresh form at 100,100, so a drag of (30, 12) must always end at
  // 130,112. The third drag starts at 200,150, outside the control's 20..120 by 20..60 area.
  auto drag_from = [&](kit::Point p) {
    host.MouseDown(Id(*plain), p);
    Pump();
    host.MouseMove(Id(*plain), {p.x + 30, p.y + 12});
    host.MouseUp(Id(*plain), {p.x + 30, p.y + 12});
    Pump();
  };
  OnPlainForm<TuLable>();
  drag_from({40, 30});
  EXPECT_EQ(plain->bounds().Origin(), (kit::Point{130, 112}));
  OnPlainForm<TuImage>();
  drag_from({40, 30});
  EXPECT_EQ(plain->bounds().Origin(), (kit::Point{130, 112}));
  OnPlainForm<TuImage>();
  drag_from({200, 150});  // bare client area
  EXPECT_EQ(plain->bounds().Origin(), (kit::Point{130, 112}));
}

// Loaded() turns animation on only for a GIF. After one paint and 150 ms, the two-frame GIF must
// have left frame 0 while the PNG stays on it.
TEST_F(SkinControlsTest, OnlyAGifPictureAnimatesOnceTheSkinIsRead) {
  const auto gif = kit::testing::MakeGif(8, 8, {kit::Color::Rgb(255, 0, 0), kit::Color::Rgb(0, 0, 255)}, {10, 10});
  const auto png = SolidPng(8, 8, kit::Color::Rgb(0, 128, 0));
  for (const auto* bytes : {&gif, &png}) {
    auto& image = OnPlainForm<TuImage>();
    image.SetPicture(std::make_shared<const kit::Picture>(*kit::DecodePicture(*bytes)));
    image.Loaded();
    const bool is_gif = bytes == &gif;
    EXPECT_EQ(image.animate(), is_gif);
    plain->PaintIfDirty();
    Advance(150);
    EXPECT_EQ(image.frame_index() != 0, is_gif);
  }
}

}  // namespace
}  // namespace brevlin::testing
