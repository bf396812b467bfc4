// The backdrop under the main window: its soft-edged picture composed under the
// controls, showing and hiding with the running clients, following the main window,
// and the order in which activation brings the windows forward.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <map>
#include <string>

#include "form_test_support.h"
#include "platform/process.h"
#include "ui/forms/backdrop.h"
#include "ui/forms/backdrop_layer.h"
#include "ui/kit/button.h"
#include "ui/skin/skin_controls.h"

namespace brevlin::forms::testing {
namespace {

// A round picture whose alpha falls off towards its rim: the soft edge.
kit::PicturePtr SoftDisc(int size, kit::Color c) {
  auto picture = std::make_shared<kit::Picture>();
  kit::Image img(size, size, 0);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      const double a = d >= 1 ? 0 : d < 0.6 ? 1 : (1 - d) / 0.4;
      img.row(y)[x] = kit::Premultiply(c.WithAlpha(static_cast<std::uint8_t>(a * 255)));
    }
  }
  picture->frames.push_back(std::move(img));
  picture->delays_ms.push_back(0);
  return picture;
}

// The skinned main window with what a loaded skin leaves in it: two images handed to
// the backdrop (hidden in the window), a plain image and a button.
class LoadedMainForm {
 public:
  LoadedMainForm(kit::EventLoop& loop, SkinState& skin, TSplashForm_Login_Kaplo& backdrop)
      : form(loop, skin, nullptr, &backdrop), backdrop_(backdrop) {
    form.SetBounds({200, 150, 320, 200});
    form.SetColor(kit::Color::Rgb(200, 200, 200));
  }
  void Load() {
    auto add_image = [this](kit::Rect at, kit::PicturePtr p, std::int64_t tag) {
      auto image = std::make_unique<TuImage>();
      image->SetBounds(at);
      image->SetPicture(std::move(p));
      image->SetTag(tag);
      image->SetVisible(tag != kBackdropImageTag);  // the skin hides what the backdrop shows
      form.InsertComponent(form, std::move(image));
    };
    add_image({-20, -20, 10, 10}, SoftDisc(120, kit::Color::Rgb(30, 90, 200)), kBackdropImageTag);
    add_image({180, 60, 120, 120}, SoftDisc(120, kit::Color::Rgb(220, 120, 20)), kBackdropImageTag);
    add_image({130, 20, 40, 40}, SoftDisc(40, kit::Color::Rgb(0, 160, 0)), 0);
    auto& button = form.Add<kit::Button>();
    button.SetBounds({140, 150, 90, 28});  // partly over the orange disc
    button.SetCaption("开始游戏");
    // What the skin load ends with.
    backdrop_.SetLeft(form.left());
    backdrop_.SetTop(form.top());
    backdrop_.SetWidth(form.width());
    backdrop_.SetHeight(form.height());
    form.SkinLoaded = true;
    backdrop_.AlginMainForm();
    backdrop_.UpdateForm();
  }
  TMainForm form;

 private:
  TSplashForm_Login_Kaplo& backdrop_;
};

struct FakeLaunchHost : IGameLaunchHost {
  std::function<void()> show;
  int shown = 0;
  void Print(TMessageType, std::string_view) override {}
  void ShowErrorBox(std::string_view, std::string_view) override {}
  void MinimizeLauncher() override {}
  void HideMainWindow() override {}
  void ShowMainWindow() override {
    ++shown;
    if (show) show();
  }
};

class BackdropTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    skin.TrueColorDisplay = true;
    launch_host.show = [this] { backdrop.Show(); };
    backdrop.SetMainForm(&main_window.form);
  }
  SkinState skin;
  LauncherState state;
  int max_client = 2;
  FakeLaunchHost launch_host;
  TSplashForm_Login_Kaplo backdrop{loop, skin, state, [this] { return max_client; }, launch_host};
  LoadedMainForm main_window{loop, skin, backdrop};
};

TEST_F(BackdropTest, SoftEdgedImagesLieUnderTheControls) {
  main_window.Load();
  backdrop.Show();
  ExpectGolden(Frame(main_window.form), "backdrop");
}

TEST_F(BackdropTest, WithoutTrueColourNothingIsComposed) {
  skin.TrueColorDisplay = false;
  main_window.Load();
  backdrop.Show();
  for (const auto& child : main_window.form.children()) EXPECT_EQ(dynamic_cast<BackdropLayer*>(child.get()), nullptr);
}

TEST_F(BackdropTest, ClearPixelsLetTheMouseThroughAndAPressOnAnImageDragsTheLauncher) {
  main_window.Load();
  backdrop.Show();
  Pump();
  kit::Window& w = main_window.form;
  // The corner of the window is clear: the window itself gets the press.
  EXPECT_EQ(w.WidgetAt({310, 5}), &w);
  // On the orange disc: the backdrop takes it and drags; the main window follows it.
  host.MouseDown(Id(w), {240, 120});
  kit::Event move;
  move.type = kit::EventType::kMouseMove;
  move.window = Id(w);
  move.screen_x = 200 + 240 + 35;
  move.screen_y = 150 + 120 - 20;
  host.Post(move);
  move.type = kit::EventType::kMouseUp;
  move.button = kit::MouseButton::kLeft;
  host.Post(move);
  Pump();
  EXPECT_EQ(w.bounds().Origin(), (kit::Point{235, 130}));
  EXPECT_EQ(backdrop.bounds().Origin(), (kit::Point{235, 130}));
  // Moving the backdrop puts the main window back on it.
  backdrop.SetLeft(10);
  EXPECT_EQ(w.left(), 10);
}

TEST_F(BackdropTest, MainWindowIsPlacedOnlyOnceTheSkinIsLoaded) {
  backdrop.SetLeft(50);
  EXPECT_EQ(main_window.form.left(), 200);
  main_window.Load();
  backdrop.SetLeft(60);
  EXPECT_EQ(main_window.form.left(), 60);
}

TEST_F(BackdropTest, ShowsAndHidesWithTheRunningClients) {
  main_window.Load();
  backdrop.Show();
  // Two clients run (the launch hid the launcher at MaxClient); one ends, then the other.
  auto spawn = [] {
    platform::TSpawnRequest r;
    r.Program = "/bin/sleep";
    r.Arguments = {"30"};
    r.Folder = "/";
    platform::TSpawnResult started = platform::SpawnClient(r);
    EXPECT_TRUE(started.Started);
    return started.Id;
  };
  const std::uint64_t first = spawn();
  const std::uint64_t second = spawn();
  state.ClientProcessList = {std::to_string(first), std::to_string(second)};
  backdrop.Hide();
  EXPECT_FALSE(main_window.form.showing());
  Advance(TSplashForm_Login_Kaplo::kWatchIntervalMs);
  EXPECT_FALSE(main_window.form.showing());  // both still run
  ::kill(static_cast<pid_t>(second), SIGKILL);
  // The tick after the client ended takes it out and shows the launcher again.
  for (int tick = 0; tick < 3000 && state.ClientProcessList.size() == 2; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Advance(TSplashForm_Login_Kaplo::kWatchIntervalMs);
  }
  EXPECT_EQ(state.ClientProcessList, std::vector<std::string>{std::to_string(first)});
  EXPECT_TRUE(backdrop.visible());
  EXPECT_TRUE(main_window.form.showing());
  ::kill(static_cast<pid_t>(first), SIGKILL);
  for (int tick = 0; tick < 3000 && !state.ClientProcessList.empty(); ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Advance(TSplashForm_Login_Kaplo::kWatchIntervalMs);
  }
  EXPECT_TRUE(state.ClientProcessList.empty());
  EXPECT_EQ(launch_host.shown, 2);
  EXPECT_TRUE(main_window.form.showing());
}

TEST_F(BackdropTest, ActivationLeavesTheLastOpenDialogOnTop) {
  main_window.Load();
  backdrop.Show();
  auto dialog = [this](const char* title) {
    kit::WindowSpec spec;
    spec.title = title;
    spec.bounds = {0, 0, 100, 100};
    return std::make_unique<kit::Window>(loop, spec);
  };
  auto change_password = dialog("修改密码");
  auto new_account = dialog("注册新帐号");
  auto settings = dialog("游戏设置");
  backdrop.SetDialogs(change_password.get(), new_account.get(), settings.get());
  change_password->Show();
  settings->Show();
  backdrop.BringWindowsToFront();
  EXPECT_EQ(host.raised_last(), Id(*settings));
  settings->Hide();
  backdrop.BringWindowsToFront();
  EXPECT_EQ(host.raised_last(), Id(*change_password));
  change_password->Hide();
  backdrop.BringWindowsToFront();
  EXPECT_EQ(host.raised_last(), Id(main_window.form));
}

// The windows that activation orders, each made visible or not by one letter of a case:
// 'm' the main window, 'c' change password, 'n' new account, 's' settings. The dialogs
// are made in the reverse of that order, so only the activation can stack them right.
class ActivationOrderTest : public BackdropTest {
 protected:
  void SetUp() override {
    BackdropTest::SetUp();
    host.SetFocusEvents(true);
    main_window.Load();
    backdrop.FormCreate("e2e");
    backdrop.Show();
  }
  std::unique_ptr<kit::Window> Dialog() {
    kit::WindowSpec spec;
    spec.bounds = {0, 0, 100, 100};
    return std::make_unique<kit::Window>(loop, spec);
  }
  // Handles the focus events that the raises cause until none is left, or gives up:
  // raises that set each other off never settle.
  void Settle() {
    for (int turn = 0; turn < 100 && host.pending() != 0; ++turn) loop.Turn(0);
    EXPECT_EQ(host.pending(), 0u) << "the raises keep setting each other off";
  }
  // The showing windows of `names` from the bottom of the stack to the top.
  std::string ShowingStack(const std::map<char, kit::Window*>& named) const {
    std::string order;
    for (std::uint32_t id : host.stacking())
      for (const auto& [letter, w] : named)
        if (Id(*w) == id && w->showing()) order += letter;
    return order;
  }
  void Deactivate() {
    host.MoveFocus(0);
    Settle();
  }
};

TEST_F(ActivationOrderTest, FocusFromOutsideRaisesTheShowingWindowsInOrder) {
  struct Case {
    const char* showing;  // which of the windows show
    char focused_first;   // the window the user clicks from another program
    const char* stack;    // the showing ones afterwards, bottom to top
  };
  const Case cases[] = {
      {"m", 'm', "m"},   {"mcs", 'm', "mcs"}, {"mn", 'm', "mn"}, {"mcns", 'c', "mcns"},
      {"ms", 's', "ms"}, {"c", 'c', "c"},  // the launcher hidden while clients run: only the open dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showing);
    auto settings = Dialog();
    auto new_account = Dialog();
    auto change_password = Dialog();
    backdrop.SetDialogs(change_password.get(), new_account.get(), settings.get());
    const std::map<char, kit::Window*> named = {
        {'m', &main_window.form}, {'c', change_password.get()}, {'n', new_account.get()}, {'s', settings.get()}};
    for (const auto& [letter, w] : named) {
      if (std::string(c.showing).find(letter) == std::string::npos) {
        w->Hide();
      } else {
        w->Show();
      }
    }
    Settle();
    host.MoveFocus(Id(*named.at(c.focused_first)));
    Settle();
    EXPECT_EQ(ShowingStack(named), c.stack);
    EXPECT_EQ(host.focused(), Id(*named.at(c.stack[std::string(c.stack).size() - 1])));
    EXPECT_TRUE(loop.application_active());
    Deactivate();
    backdrop.SetDialogs(nullptr, nullptr, nullptr);
    main_window.form.Show();
  }
}

TEST_F(ActivationOrderTest, ASecondStartBringsTheLauncherBackOnTop) {
  struct Case {
    const char* name;
    bool hidden;     // the running clients took the launcher away
    bool minimized;  // the player minimised it
    bool settings;   // the settings dialog is open
  };
  const Case cases[] = {
      {"covered", false, false, false},
      {"hidden", true, false, false},
      {"minimised", false, true, false},
      {"hidden with the settings open", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Dialog();
    backdrop.SetDialogs(nullptr, nullptr, settings.get());
    if (c.settings) settings->Show();
    if (c.hidden) backdrop.Hide();
    if (c.minimized) main_window.form.Minimize();
    auto other_program = Dialog();  // something of another program covers the launcher
    other_program->Show();
    Deactivate();

    backdrop.ActivateFromOutside();
    Settle();
    kit::Window& top = c.settings ? *settings : main_window.form;
    EXPECT_TRUE(backdrop.visible());
    EXPECT_TRUE(main_window.form.showing());
    EXPECT_FALSE(host.Find(Id(main_window.form))->minimized());
    EXPECT_EQ(host.stacking().back(), Id(top));
    EXPECT_EQ(host.focused(), Id(top));
    if (c.settings) {
      EXPECT_EQ(host.stacking().end()[-2], Id(main_window.form)) << "the main window comes up right under the dialog";
    }
    Deactivate();
  }
}

TEST_F(ActivationOrderTest, ARunningModalWindowStaysOnTop) {
  // The settings dialog runs modally and has opened the folder chooser, modal too.
  auto settings = Dialog();
  auto chooser = Dialog();
  backdrop.SetDialogs(nullptr, nullptr, settings.get());
  for (kit::Window* w : {settings.get(), chooser.get()}) {
    w->Show();
    loop.PushModal(w);
  }
  main_window.form.BringToFront();  // the player clicked the main window last
  Settle();
  Deactivate();
  host.MoveFocus(Id(main_window.form));
  Settle();
  const std::map<char, kit::Window*> named = {{'m', &main_window.form}, {'s', settings.get()}, {'f', chooser.get()}};
  EXPECT_EQ(ShowingStack(named), "msf");
  EXPECT_EQ(host.focused(), Id(*chooser)) << "the window that takes the input must have it";
  loop.PopModal(chooser.get());
  loop.PopModal(settings.get());
}

TEST_F(ActivationOrderTest, AGoneBackdropNoLongerAnswersActivation) {
  auto other = std::make_unique<TSplashForm_Login_Kaplo>(
      loop, skin, state, [] { return 1; }, launch_host);
  other->SetMainForm(&main_window.form);
  other->FormCreate("other");
  other.reset();
  auto cover = Dialog();
  cover->Show();
  Settle();
  host.MoveFocus(Id(*cover));
  Settle();
  EXPECT_EQ(host.stacking().back(), Id(*cover)) << "a handler of the destroyed backdrop ran";
}

}  // namespace
}  // namespace brevlin::forms::testing
