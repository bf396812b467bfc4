// The application object on a real main window (offscreen): the start-up chain and its
// timer, the status line, the gate buttons, the progress bars, closing with clients
// connected, the clock-watch notice and the placement of the dialogs.
#include "app/client_app.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "crypto/keys.h"
#include "gate/gate_session.h"
#include "gate_sim.h"
#include "mini/mini_res_request.h"
#include "model/server_items.h"
#include "skin_test_support.h"
#include "stored/app_texts.h"
#include "support/run_loop.h"
#include "support/temp_dir.h"
#include "ui/forms/backdrop.h"
#include "ui/kit/progress_bar.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"

namespace brevlin::testing {
namespace {

using skin::Value;

// Stands in for the start-up steps. Each action appends its name to calls, while the queries
// HasEmbeddedFiles and LauncherInGameFolder return their flags without being recorded.
class FakeSteps : public IStartupSteps {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> log;
  bool server_info_ok = true;
  bool self_update = false;
  bool has_embedded = false;
  bool in_game_folder = true;
  // The step that throws, by name.
  std::string failing;
  // ExtractEmbeddedFiles throws this after recording itself and after the hook, so an extraction
  // failure can be set apart from a step failure.
  std::string failing_embedded;
  // Runs inside ExtractEmbeddedFiles, letting a test read the status line while extraction is
  // under way.
  std::function<void()> during_extract;

  bool CheckServerInfo() override { return Call("CheckServerInfo", server_info_ok); }
  bool UpdateMySelf() override { return Call("UpdateMySelf", self_update); }
  bool HasEmbeddedFiles() override { return has_embedded; }
  void ExtractEmbeddedFiles() override {
    Call("ExtractEmbeddedFiles", true);
    if (during_extract) during_extract();
    if (!failing_embedded.empty()) throw std::runtime_error(failing_embedded);
  }
  bool LauncherInGameFolder() override { return in_game_folder; }
  void CreateDesktopShortcut() override { Call("CreateDesktopShortcut", true); }
  void RegisterOnDemandFiles() override { Call("RegisterOnDemandFiles", true); }
  void UpdateSysFiles() override { Call("UpdateSysFiles", true); }
  void UpdateBgFiles() override { Call("UpdateBgFiles", true); }
  void Log(std::string_view line) override { log.emplace_back(line); }

 private:
  // The name is recorded before the throw, so a failing step still shows in calls as the last one
  // taken.
  bool Call(const std::string& name, bool result) {
    calls.push_back(name);
    if (name == failing) throw std::runtime_error(name + " failed");
    return result;
  }
};

// count answers ClientCount, and every broadcast ident is appended in order.
class FakeClients : public IConnectedClients {
 public:
  int count = 0;
  std::vector<std::int32_t> idents;
  int ClientCount() const override { return count; }
  void BoardCastIdent(std::int32_t ident) override { idents.push_back(ident); }
};

// Records each dialog as one text line and answers every yes/no question with answer.
class FakeDialogs : public IAppDialogs {
 public:
  bool answer = false;
  std::vector<std::string> calls;
  // Kept to check that the new-account dialog gets the application's own server information
  // object.
  const TServerInfo* server_info = nullptr;
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    calls.push_back("AskYesNo " + std::string(caption) + " | " + std::string(text));
    return answer;
  }
  void ShowMessageBox(std::string_view caption, std::string_view text, TMsgBoxIcon icon) override {
    calls.push_back("MessageBox " + std::string(caption) + " | " + std::string(text) + " | " +
                    std::to_string(static_cast<int>(icon)));
  }
  void ShowNewAccount(const TServerInfo& info, int l, int t, int w, int h) override {
    server_info = &info;
    Record("NewAccount", l, t, w, h);
  }
  void ShowChangePassword(int l, int t, int w, int h) override { Record("ChangePassword", l, t, w, h); }
  void ShowGetBackPassword(int l, int t, int w, int h) override { Record("GetBackPassword", l, t, w, h); }
  void ShowGameSetting(int l, int t, int w, int h) override { Record("GameSetting", l, t, w, h); }

 private:
  // Dialog lines read "Name left,top widthxheight", for example "GameSetting 40,30 500x300".
  void Record(const std::string& name, int l, int t, int w, int h) {
    calls.push_back(name + " " + std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" +
                    std::to_string(h));
  }
};

// Two status lines and two bars of each kind: every one of them follows the messages.
skin::Object AppSkin() {
  // The 500 by 300 client area matches the bounds the dialog test sets. Plain is an ordinary
  // label, used to show that status texts leave it alone.
  return Obj("TMainForm", "MainForm",
             {Prop("ClientWidth", Value::Integer(500)), Prop("ClientHeight", Value::Integer(300))},
             {
                 At("TuStartBtton", "Start", 400, 250, 80, 30),
                 At("TuRegisterButton", "Register", 400, 10, 80, 20),
                 At("TuChangePassButton", "ChangePass", 400, 40, 80, 20),
                 At("TuGetBackPassButton", "GetBack", 400, 70, 80, 20),
                 At("TuConfigButton", "Config", 400, 100, 80, 20),
                 At("TuCurProgressBar", "Cur1", 150, 230, 200, 8),
                 At("TuCurProgressBar", "Cur2", 150, 220, 200, 8),
                 At("TuAllProgressBar", "All1", 150, 240, 200, 8),
                 At("TuAllProgressBar", "All2", 150, 250, 200, 8),
                 At("TuInfLable", "Status1", 150, 210, 200, 16),
                 At("TuInfLable", "Status2", 150, 190, 200, 16),
                 At("TuLable", "Plain", 10, 10, 100, 16),
                 At("TuTreeView", "Tree", 10, 40, 150, 200),
             });
}

class ClientAppTest : public ::testing::Test {
 protected:
  // The whole suite stops at once when the font library has no default font.
  static void SetUpTestSuite() { ASSERT_NE(kit::FontLibrary::Instance().Default(), nullptr); }

  // Makes the main window as the program does: the skin read from a file, then the
  // window hands itself to the application object and opens it.
  TMainForm& MakeMainForm(IBackdropWindow* backdrop = nullptr) {
    // The skin is sealed under SkinKey and written to launcher.bin. FormCreate reads it back from
    // offset 0 with the stored size and the same key.
    const auto stored = StoredSkin(AppSkin(), SkinKey());
    const auto file = dir.path() / "launcher.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), stored.size());
    state.AppIntf = app.get();
    form = std::make_unique<TMainForm>(loop, state, app.get(), backdrop);
    form->FormCreate({file, 0, static_cast<std::int32_t>(stored.size()), SkinKey()});
    // Runs what opening the window queued, so the returned form is fully set up.
    loop.RunPending();
    return *form;
  }
  void Advance(std::uint32_t ms) {
    // Only this moves the manual clock, so timers fire only when a test advances it.
    clock.Advance(ms);
    loop.RunPending();
  }
  template <class T>
  T& Find(const std::string& name) {
    // A missing name, or a widget of another class, is reported with its name.
    auto* w = dynamic_cast<T*>(form->FindByName(name));
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
  std::tuple<int, int, int> Bar(const std::string& name) {
    auto& bar = Find<kit::ProgressBar>(name);
    return {bar.min(), bar.max(), bar.position()};
  }
  // Adds an item of the given type with every other field at its default.
  void AddUpdateItem(TutDownType type) {
    auto& item = app->ServerInfo().UpdateItems().Add();
    item.SetDownType(type);
  }

  TempDir dir;
  DepthHost host;
  ManualClock clock;
  kit::EventLoop loop{host, clock};
  SkinState state;
  TGameSettings settings;
  std::atomic<bool> terminate{false};
  FakeSteps steps;
  FakeClients clients;
  FakeDialogs dialogs;
  // The application is built from the members above it, so they must be declared first.
  std::unique_ptr<TuClientApp> app = std::make_unique<TuClientApp>(
      ClientAppLinks{loop, clock, steps, clients, dialogs, settings, terminate, "泽恩传奇"});
  // Declared last so it is destroyed first, before the application it was given.
  std::unique_ptr<TMainForm> form;
};

TEST_F(ClientAppTest, TheChainRunsOnceOneIntervalAfterTheWindowOpened) {
  MakeMainForm();
  EXPECT_TRUE(app->CheckVer());
  // The start-up timer has a 1000 ms interval. At 999 ms nothing has run, one more millisecond
  // starts the chain, and CheckVer turns false once the chain has run.
  Advance(999);
  EXPECT_TRUE(steps.calls.empty()) << "too early";
  Advance(1);
  EXPECT_FALSE(steps.calls.empty());
  const auto first = steps.calls;
  EXPECT_FALSE(app->CheckVer());
  // Five more intervals pass with no second run.
  Advance(5000);
  EXPECT_EQ(steps.calls, first) << "the chain ran twice";
}

// The defaults match FakeSteps' own, so a case names only what it changes. calls is the exact
// expected step list.
struct ChainCase {
  const char* name;
  bool server_info_ok = true;
  bool self_update = false;
  bool has_embedded = false;
  bool in_game_folder = true;
  bool create_shortcut = true;
  bool sys_items = false;
  bool bg_items = false;
  bool mini = false;
  std::string failing;
  std::string failing_embedded;
  std::vector<std::string> calls;
  bool check_ver_after = false;
  bool terminated = false;
  bool mini_timer = false;
  bool extraction_statuses = false;
  bool clock_watch = true;
};

TEST_F(ClientAppTest, TheChainTakesEachStepOnlyWhenItsConditionHolds) {
  const std::vector<std::string> base = {"CheckServerInfo", "UpdateMySelf", "RegisterOnDemandFiles"};
  // Traced: the system and background steps run only when a matching item exists. A self-update
  // ends the chain after UpdateMySelf and sets terminate, even with embedded files waiting. A
  // throwing system update stops the chain before UpdateBgFiles and leaves the clock watch off.
  const ChainCase cases[] = {
      {.name = "empty server list", .server_info_ok = false, .calls = {"CheckServerInfo"}, .clock_watch = false},
      {.name = "self-update started",
       .self_update = true,
       .has_embedded = true,
       .calls = {"CheckServerInfo", "UpdateMySelf"},
       .check_ver_after = true,
       .terminated = true,
       .clock_watch = false},
      {.name = "in the game folder",
       .calls = {"CheckServerInfo", "UpdateMySelf", "CreateDesktopShortcut", "RegisterOnDemandFiles"}},
      {.name = "elsewhere", .in_game_folder = false, .calls = base},
      {.name = "no shortcut asked", .create_shortcut = false, .calls = base},
      {.name = "everything",
       .has_embedded = true,
       .sys_items = true,
       .bg_items = true,
       .mini = true,
       .calls = {"CheckServerInfo", "UpdateMySelf", "ExtractEmbeddedFiles", "CreateDesktopShortcut",
                 "RegisterOnDemandFiles", "UpdateSysFiles", "UpdateBgFiles"},
       .mini_timer = true,
       .extraction_statuses = true},
      {.name = "background only",
       .in_game_folder = false,
       .bg_items = true,
       .calls = {"CheckServerInfo", "UpdateMySelf", "RegisterOnDemandFiles", "UpdateBgFiles"}},
      {.name = "extraction fails: logged, chain goes on",
       .has_embedded = true,
       .in_game_folder = false,
       .failing_embedded = "disk full",
       .calls = {"CheckServerInfo", "UpdateMySelf", "ExtractEmbeddedFiles", "RegisterOnDemandFiles"},
       .extraction_statuses = true},
      {.name = "system update throws: chain ends there",
       .sys_items = true,
       .bg_items = true,
       .mini = true,
       .failing = "UpdateSysFiles",
       .calls = {"CheckServerInfo", "UpdateMySelf", "CreateDesktopShortcut", "RegisterOnDemandFiles", "UpdateSysFiles"},
       .check_ver_after = true,
       .clock_watch = false},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The form goes before the application, and steps is reset before the new application links to
    // it.
    form.reset();
    app.reset();
    steps = FakeSteps{};
    terminate = false;
    app = std::make_unique<TuClientApp>(
        ClientAppLinks{loop, clock, steps, clients, dialogs, settings, terminate, "泽恩"});
    steps.server_info_ok = c.server_info_ok;
    steps.self_update = c.self_update;
    steps.has_embedded = c.has_embedded;
    steps.in_game_folder = c.in_game_folder;
    steps.failing = c.failing;
    steps.failing_embedded = c.failing_embedded;
    app->ServerInfo().SetCreateShortCut(c.create_shortcut);
    app->ServerInfo().SetEnabledMini(c.mini);
    if (c.sys_items) AddUpdateItem(dtSystem);
    if (c.bg_items) AddUpdateItem(dtBackground);
    // Every case has one on-demand item, which on its own never adds an update step.
    AddUpdateItem(dtDownIfNeed);
    MakeMainForm();
    std::string status_while_extracting = "-";
    // Set after the window opens but before the timer fires, which is when the chain runs.
    steps.during_extract = [&] { status_while_extracting = Find<TuInfLable>("Status1").caption(); };
    // One interval runs the chain to its end.
    Advance(1000);
    EXPECT_EQ(steps.calls, c.calls);
    EXPECT_EQ(app->CheckVer(), c.check_ver_after);
    EXPECT_EQ(terminate.load(), c.terminated);
    EXPECT_EQ(app->MiniTimerRunning(), c.mini_timer);
    EXPECT_EQ(app->ClockWatchOn(), c.clock_watch);
    if (c.extraction_statuses) {
      EXPECT_EQ(status_while_extracting, DecryptText(stored::app::kEmbedExtractBegin));
      EXPECT_EQ(Find<TuInfLable>("Status1").caption(), DecryptText(stored::app::kEmbedExtractEnd));
    } else if (c.failing.empty()) {
      EXPECT_EQ(Find<TuInfLable>("Status1").caption(), "") << "no status without embedded files";
    }
    if (!c.failing_embedded.empty()) {
      ASSERT_EQ(steps.log.size(), 1u);
      // The log line is the stored failure prefix followed by the exception text, here "disk
      // full".
      EXPECT_EQ(steps.log[0], DecryptText(stored::app::kEmbedExtractFailed) + c.failing_embedded);
    }
    if (!c.failing.empty()) {
      // A failed step leaves the first status line red.
      EXPECT_EQ(Find<TuInfLable>("Status1").font().color, kit::Color::Rgb(255, 0, 0));
    }
  }
}

TEST_F(ClientAppTest, TheStatusLinesTakeTheColourOfTheMessageType) {
  MakeMainForm();
  const kit::Color lime = kit::Color::Rgb(0, 255, 0), red = kit::Color::Rgb(255, 0, 0),
                   yellow = kit::Color::Rgb(255, 255, 0);
  const struct {
    int type;
    const char* text;
    kit::Color color;
  } cases[] = {
      {mtError, "连接失败", red},   {mtNormal, "就绪", lime},
      {mtWaringin, "注意", yellow}, {7, "未知类型", yellow},  // keeps the colour, replaces the text
      {mtNormal, "", lime},
  };
  const std::string plain_before = Find<TuLable>("Plain").caption();
  // Order matters: type 7 keeps the yellow of the case before it while taking its own text, and an
  // empty text still sets lime.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    app->Print(static_cast<TMessageType>(c.type), c.text);
    for (const char* name : {"Status1", "Status2"}) {
      EXPECT_EQ(Find<TuInfLable>(name).caption(), c.text) << name;
      EXPECT_EQ(Find<TuInfLable>(name).font().color, c.color) << name;
    }
  }
  EXPECT_EQ(Find<TuLable>("Plain").caption(), plain_before) << "a plain label is no status line";
}

TEST_F(ClientAppTest, OnlyTheGateButtonsFollowTheConnection) {
  MakeMainForm();
  const char* gate_buttons[] = {"Start", "Register", "ChangePass", "GetBack"};
  // Toggling on, off and on again shows that the buttons follow each call, not only the first.
  for (bool enabled : {true, false, true}) {
    app->SetButtonsEnabled(enabled);
    for (const char* name : gate_buttons) EXPECT_EQ(Find<TuImageButton>(name).enabled(), enabled) << name;
    EXPECT_TRUE(Find<TuImageButton>("Config").enabled());
  }
  app->SetButtonsEnabled(false);
  EXPECT_TRUE(Find<TuImageButton>("Config").enabled()) << "the settings work without a gate";
}

TEST_F(ClientAppTest, TheBarsFollowAnUpdateClassItemByItem) {
  MakeMainForm();
  TUpdateItem item;
  // Worked through: the class opens the overall bar at 0 of 3, and the item sets the current bar
  // to 0..5000, with progress putting it at 1200. The item's end moves the overall bar to 1. A
  // file begin resets the current bar to 0..100 at 0, and the file end fills it and moves the
  // overall bar to 2.
  app->DoBeginUpdateClass(3);
  app->DoBeginUpdateItem(item, 5000);
  app->DoProgress(item, 5000, 1200);
  for (const char* bar : {"Cur1", "Cur2"}) EXPECT_EQ(Bar(bar), std::tuple(0, 5000, 1200)) << bar;
  app->DoEndUpdateItem(item, 5000);
  app->DoFileBegin();
  for (const char* bar : {"Cur1", "Cur2"}) EXPECT_EQ(Bar(bar), std::tuple(0, 100, 0)) << bar;
  app->DoProgress(item, 100, 40);
  app->DoFileEnd();
  for (const char* bar : {"Cur1", "Cur2"}) EXPECT_EQ(Bar(bar), std::tuple(0, 100, 100)) << bar;
  for (const char* bar : {"All1", "All2"}) EXPECT_EQ(Bar(bar), std::tuple(0, 3, 2)) << bar;
  // A new class resets the overall bar to 0 of its count.
  app->DoBeginUpdateClass(4);
  for (const char* bar : {"All1", "All2"}) EXPECT_EQ(Bar(bar), std::tuple(0, 4, 0)) << bar;
  app->PrintEx(item, "下载 data/a.wzl");
  EXPECT_EQ(Find<TuInfLable>("Status1").caption(), "下载 data/a.wzl");
  // PrintEx shows its text in the normal-message colour.
  EXPECT_EQ(Find<TuInfLable>("Status1").font().color, kit::Color::Rgb(0, 255, 0));
}

TEST_F(ClientAppTest, ClosingWithClientsAsksFirstAndTheClientsAreToldAtTheEnd) {
  const struct {
    const char* name;
    int clients;
    bool answer;
    bool asked;
    bool terminated;
  } cases[] = {
      {"no clients", 0, false, false, true},
      {"two clients, no", 2, false, true, false},
      {"two clients, yes", 2, true, true, true},
  };
  MakeMainForm();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clients.count = c.clients;
    dialogs.answer = c.answer;
    dialogs.calls.clear();
    terminate = false;
    // Clears the loop's quit state between cases.
    loop.ResetQuit();
    // With no clients the launcher closes without asking; with clients it closes only on a yes.
    app->CloseLauncher();
    EXPECT_EQ(terminate.load(), c.terminated);
    if (c.asked) {
      EXPECT_EQ(dialogs.calls,
                std::vector<std::string>{"AskYesNo 泽恩传奇 | " + DecryptText(stored::app::kCloseWithClients)});
    } else {
      EXPECT_TRUE(dialogs.calls.empty());
    }
    EXPECT_TRUE(clients.idents.empty()) << "the clients are told only when the application ends";
  }
  form.reset();
  app.reset();
  // Three CloseLauncher calls, two of which ended the launcher, still send one notice, and only
  // when the application is destroyed.
  EXPECT_EQ(clients.idents, std::vector<std::int32_t>{kNoticeLauncherClosing});
}

TEST_F(ClientAppTest, ClientsToldAsTheLoopEndsAreNotToldAgainOnDestruction) {
  MakeMainForm();
  app->NotifyClientsClosing();
  // The second call sends nothing, and destruction sends nothing either, since the notice already
  // went out.
  app->NotifyClientsClosing();
  form.reset();
  app.reset();
  EXPECT_EQ(clients.idents, std::vector<std::int32_t>{kNoticeLauncherClosing});
}

TEST_F(ClientAppTest, AClockWatchEventReachesTheClientsAndWarnsThePlayer) {
  MakeMainForm();
  // The event's ident is passed through to the clients unchanged.
  app->KernelEvent(10021);
  EXPECT_EQ(clients.idents, std::vector<std::int32_t>{10021});
  EXPECT_EQ(Find<TuInfLable>("Status1").caption(), DecryptText(stored::app::kClockSpedUp));
  EXPECT_EQ(Find<TuInfLable>("Status1").font().color, kit::Color::Rgb(255, 0, 0));
}

TEST_F(ClientAppTest, DialogsAreCentredOverTheMainWindow) {
  const struct {
    int left, top, width, height, w, h, x, y;
  } cases[] = {
      {100, 50, 500, 300, 300, 200, 200, 100},
      {100, 50, 500, 300, 301, 201, 199, 99},  // odd differences truncate
      {100, 50, 500, 300, 503, 305, 99, 48},   // wider: negative halves truncate toward zero
      {0, 0, 200, 100, 600, 400, -200, -150},
  };
  for (const auto& c : cases) {
    // Worked: the result is left + (width - w) / 2 and top + (height - h) / 2, with division
    // truncating toward zero. For 503 by 305 over 500 by 300 at 100,50, that is 100 + (-3)/2 = 99
    // and 50 + (-5)/2 = 48.
    const DialogPlace p = CenterOver(c.left, c.top, c.width, c.height, c.w, c.h);
    EXPECT_EQ(std::pair(p.Left, p.Top), std::pair(c.x, c.y)) << c.w << "x" << c.h;
  }

  TMainForm& f = MakeMainForm();
  f.SetBounds({40, 30, 500, 300});
  app->ShowNewAccount();
  app->ShowChangePassword();
  app->ShowGetBackPassword();
  app->ShowGameSetting();
  // Each dialog receives the main window's bounds, not a centred point.
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"NewAccount 40,30 500x300", "ChangePassword 40,30 500x300",
                                                     "GetBackPassword 40,30 500x300", "GameSetting 40,30 500x300"}));
  EXPECT_EQ(dialogs.server_info, &app->ServerInfo());
}

TEST_F(ClientAppTest, TheClockWatchRunsFromTheEndOfTheChainAndReportsASpedUpTickCount) {
  const struct {
    const char* name;
    std::uint32_t ticks_per_second;
    std::vector<std::int32_t> idents;
  } cases[] = {
      {"normal speed", 1000, {}},
      {"twice as fast", 2000, {app::kClockSpeedUpIdent}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    app.reset();
    clients.idents.clear();
    // Wall time starts at 12:00:00, so the minute below is counted from there.
    clock.SetLocal({2024, 1, 1, 12, 0, 0});
    app = std::make_unique<TuClientApp>(
        ClientAppLinks{loop, clock, steps, clients, dialogs, settings, terminate, "泽恩"});
    MakeMainForm();
    Advance(1000);  // the start-up chain
    ASSERT_TRUE(app->ClockWatchOn());
    // One minute of wall time while the tick count runs at the case's speed.
    for (int second = 1; second <= 60; ++second) {
      // Second 60 becomes 12:01:00 through second / 60 and second % 60.
      clock.SetLocal({2024, 1, 1, 12, second / 60, second % 60});
      // Each wall-clock second moves the tick count by ticks_per_second milliseconds. At 1000 the
      // two agree and nothing is reported. At 2000 the ticks run twice as fast, and one speed-up
      // ident reaches the clients.
      Advance(c.ticks_per_second);
    }
    EXPECT_EQ(clients.idents, c.idents);
    if (!c.idents.empty()) {
      EXPECT_EQ(Find<TuInfLable>("Status1").caption(), DecryptText(stored::app::kClockSpedUp));
      EXPECT_EQ(Find<TuInfLable>("Status1").font().color, kit::Color::Rgb(255, 0, 0));
    }
  }
}

// The server the player picked in the combobox.
class PickedServer : public IServerViews {
 public:
  explicit PickedServer(TServerItem& server) : server_(server) {}
  // No tree node is ever hit, so the combobox alone picks the server.
  std::optional<TuCollectionItem*> TreeNodeAt(int, int) override { return std::nullopt; }
  TuCollectionItem* ComboboxSelection() override { return &server_; }

 private:
  TServerItem& server_;
};

TEST_F(ClientAppTest, AConnectedGateEnablesTheButtonsAndClosingHangsUp) {
  asio::io_context io;
  std::vector<std::string> gate_events;
  // The simulated gate runs on an io_context separate from the window's event loop and records its
  // events as text.
  gatesim::GateSim sim(
      io, {}, [](const gatesim::Json&) {}, [&](std::string_view e) { gate_events.emplace_back(e); });
  TServerItem server;
  server.SetHost("127.0.0.1");
  // The server item points at the simulator's port on loopback.
  server.SetPort(sim.port());
  PickedServer views(server);
  TSelectedServer selected;
  TGateSession gate(io, *app, views, selected);
  app->SetGateSession(&gate);
  MakeMainForm();
  Advance(1000);  // the start-up chain: the combobox is heeded from now on

  gate.ServerComboboxChange();
  // RunUntil pumps io until the session reports a connection.
  ASSERT_TRUE(RunUntil(io, [&] { return gate.Connected(); })) << "no connection to the gate";
  for (const char* name : {"Start", "Register", "ChangePass", "GetBack"}) {
    EXPECT_TRUE(Find<TuImageButton>(name).enabled()) << name;
  }

  // With no clients connected the launcher closes without asking, and the session is disconnected.
  app->CloseLauncher();
  EXPECT_FALSE(gate.Connected());
  EXPECT_TRUE(terminate.load());
  const auto hung_up = [&] {
    return std::any_of(gate_events.begin(), gate_events.end(),
                       [](const std::string& e) { return e.find("closed by the client") != std::string::npos; });
  };
  // The hang-up is checked on the simulator's side too, from its own event text.
  EXPECT_TRUE(RunUntil(io, hung_up)) << "the gate never saw the launcher hang up";
  // Cleared before the local session is destroyed, since the application outlives this test body.
  app->SetGateSession(nullptr);
}

TEST_F(ClientAppTest, OnlyWebAddressesReachTheBrowser) {
  std::vector<std::string> opened;
  ClientAppLinks links{loop, clock, steps, clients, dialogs, settings, terminate, "泽恩"};
  // The hook replaces the real browser, so the test sees exactly what would have been opened.
  links.OpenBrowser = [&](const std::string& url) { opened.push_back(url); };
  app = std::make_unique<TuClientApp>(std::move(links));
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"http://zenth.example/bbs", true},
      {"https://zenth.example/pay?a=1&b=2", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"http://zenth.example/a b", false},
      {"", false},
  };
  for (const auto& c : cases) {
    opened.clear();
    // Only http and https addresses without spaces reach the hook. Other schemes, bare paths and
    // an empty text are dropped.
    app->OpenURL(c.url);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
  }
}

}  // namespace
}  // namespace brevlin::testing

namespace brevlin::testing {
namespace {

// The game launch hides and shows the launcher through the application object; with a
// backdrop the backdrop must see it too, or its next show (the client watch's) finds
// itself visible already and leaves the main window hidden.
TEST_F(ClientAppTest, WithABackdropTheMainWindowIsHiddenAndShownThroughIt) {
  LauncherState launcher;
  // The backdrop asks the application for its client limit through the lambda.
  forms::TSplashForm_Login_Kaplo backdrop(
      loop, state, launcher, [this] { return int{app->MaxClient()}; }, *app);
  TMainForm& main = MakeMainForm(&backdrop);
  // The backdrop and the application are both linked to the window before it is shown.
  backdrop.SetMainForm(&main);
  app->SetBackdrop(&backdrop);
  backdrop.Show();

  app->HideMainWindow();
  // Hiding through the application hides the backdrop as well.
  EXPECT_FALSE(main.showing());
  EXPECT_FALSE(backdrop.visible());

  backdrop.Show();  // what the watch does once the clients are gone
  EXPECT_TRUE(main.showing());

  app->HideMainWindow();
  // Showing through the application makes both visible again.
  app->ShowMainWindow();
  EXPECT_TRUE(main.showing());
  EXPECT_TRUE(backdrop.visible());
  // Both links are cleared before the window is destroyed.
  app->SetBackdrop(nullptr);
  app->SetMainForm(nullptr);
  form.reset();  // the main window goes before its backdrop, as in the launcher
}

}  // namespace
}  // namespace brevlin::testing
