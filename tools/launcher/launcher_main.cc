// brevlin: the launcher. It reads its configuration from its own trailer, lets only one
// launcher of its title run, settles the game folder, then builds the application object
// and the main window and runs the kit's one event loop until the player closes it (or
// SIGTERM/SIGINT arrives); everything is then taken down in the reverse order.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "app/client_app.h"
#include "app/embedded_config.h"
#include "app/launcher_services.h"
#include "app/mini_resource_service.h"
#include "app/process_state.h"
#include "crypto/keys.h"
#include "game/display_modes.h"
#include "game/game_folder_system.h"
#include "game/game_home.h"
#include "game/game_launcher.h"
#include "game/game_settings_file.h"
#include "game/launcher_scripts.h"
#include "gate/gate_session.h"
#include "launcher_windows.h"
#include "log/logger.h"
#include "mini/resource_fetcher.h"
#include "notice_delivery.h"
#include "picture_requests.h"
#include "platform/clock.h"
#include "platform/color_depth.h"
#include "platform/firewall.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process_id.h"
#include "platform/single_instance.h"
#include "state_log.h"
#include "ui/forms/backdrop.h"
#include "ui/forms/dir_choose_form.h"
#include "ui/kit/font.h"
#include "ui/kit/image.h"
#include "ui/skin/main_form.h"
#include "window_host.h"
#include "window_watch.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;

// Where a later start's request to come to the front goes: it arrives on the lock's own
// thread, before the windows exist or after they are gone, when it is dropped.
class ActivationTarget {
 public:
  // `Activate` runs on the loop's thread; a null loop drops the requests from then on.
  void Set(kit::EventLoop* Loop, std::function<void()> Activate) {
    std::lock_guard lock(FMutex);
    FLoop = Loop;
    FActivate = std::move(Activate);
  }
  void Request() {
    std::lock_guard lock(FMutex);
    if (FLoop != nullptr) FLoop->Post([this] { RunOnLoop(); });
  }

 private:
  // A request posted just before the windows went is looked at again here.
  void RunOnLoop() {
    std::function<void()> activate;
    {
      std::lock_guard lock(FMutex);
      activate = FActivate;
    }
    if (activate) activate();
  }
  std::mutex FMutex;
  kit::EventLoop* FLoop = nullptr;
  std::function<void()> FActivate;
};

// A display the system refuses to set to 32-bit colour is reported with the refusal
// code; the launcher starts all the same.
void CheckDisplayColorDepth() {
  if (const std::optional<long> refused = platform::RepairColorDepth()) {
    platform::ShowPlainMessage(
        "由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n请您手动修改颜色位数为32位真彩色!"
        "\r\n错误原因:" +
        std::to_string(*refused));
  }
}

// Only a launcher that runs from the game folder is the one the player keeps: a copy
// elsewhere does not get a firewall entry.
void AuthorizeFirewall(const fs::path& Exe, const fs::path& HomePath) {
  if (Exe.parent_path() / "" == HomePath / "") platform::AuthorizeFirewall("TavoLogin", Exe);
}

void UseLauncherFolderAsWorkingFolder(const fs::path& Exe) {
  std::error_code ec;
  if (fs::current_path(ec) != Exe.parent_path()) fs::current_path(Exe.parent_path(), ec);
}

int RunLauncher() {
  ProcessState& process = Process();
  const fs::path exe = platform::ExecutablePath();
  TEmbeddedConfig config;
  ReadEmbeddedConfig(config);
  const std::string title = config.ConfigTitle;

  ActivationTarget activation;
  platform::SingleInstance instance(title, platform::InstanceLockFolder(), [&activation] { activation.Request(); });
  if (instance.Role() == platform::InstanceRole::kAlreadyRunning) return 0;

  CheckDisplayColorDepth();

  std::string error;
  std::unique_ptr<kit::Host> host = CreateWindowHost(&error);
  if (!host) {
    platform::ShowPlainMessage("brevlin: " + error);
    return 0;
  }
  if (kit::FontLibrary::Instance().Default() == nullptr) {
    platform::ShowPlainMessage("brevlin: no font with Chinese characters found");
    return 0;
  }
  asio::io_context io;
  kit::EventLoop loop(*host, platform::SystemClock(), io);

  UseLauncherFolderAsWorkingFolder(exe);
  {
    SystemGameFolders folders;
    forms::DirChooseForm chooser(loop);
    GameFolderContext context{process.Launcher, exe, folders, {}};
    if (!CheckGameHome(context, chooser, title)) {
      RunLauncherScript([&] { return KillScript(exe); });
      return 0;
    }
    if (process.Launcher.NeedRelaunch) {
      RunLauncherScript([&] {
        return RelaunchScript(platform::CurrentProcessId(), exe, process.Launcher.HomePath / exe.filename());
      });
      return 0;
    }
  }

  StartLogging();
  AuthorizeFirewall(exe, process.Launcher.HomePath);
  {
    // The application objects, the modules they reach and the windows; they go in the
    // reverse order at the end of this block.
    TMiniServiceOptions mini;
    mini.HomeFolder = process.Launcher.HomePath;
    // Without fetchers the micro-client cannot start, and a server list that switches it
    // on would be refused.
    mini.Fetchers = MakeHttpResourceFetcher;
    TDownLoaderManager manager(io, mini);
    TuClientApp* app_ptr = nullptr;
    std::unique_ptr<StateLog> state_log = StateLog::FromEnvironment();

    LauncherServicesSettings settings;
    settings.Exe = exe;
    settings.Config = config;
    settings.DisplayModes = [&host] { return GetDisplayModes(host.get()); };
    settings.AfterServerInfo = [&](bool ok) {
      if (state_log) state_log->ServerList(ok, app_ptr != nullptr ? app_ptr->TreeView() : nullptr);
    };
    TLauncherServices services(process.Launcher, manager, settings);
    KitAppDialogs dialogs(loop, app_ptr, process.Launcher.Game, state_log.get());

    ClientAppLinks links{loop,
                         platform::SystemClock(),
                         services,
                         services,
                         dialogs,
                         process.Launcher.Game,
                         process.App.TerminateRequested,
                         title};
    // The picture is taken one short interval after the chain ended, so that the status
    // line's last message has been painted.
    kit::Timer screenshot(loop);
    const fs::path screenshot_file = StateLog::ScreenshotFile();
    screenshot.OnTimer = [&] {
      screenshot.Stop();
      TMainForm* main = app_ptr != nullptr ? app_ptr->MainForm() : nullptr;
      auto picture = main != nullptr ? CaptureWindow(*host, main->host_window().id()) : std::nullopt;
      state_log->Screenshot(picture && kit::WritePng(*picture, screenshot_file), screenshot_file);
    };
    if (state_log) {
      links.OnPrint = [&](TMessageType type, std::string_view text) { state_log->Status(type, text); };
      links.OnStartupEnd = [&] {
        state_log->StartupEnded();
        if (!screenshot_file.empty()) screenshot.Start(200);
      };
    }
    TuClientApp app(std::move(links));
    app_ptr = &app;
    services.SetApp(app);
    process.Skin.AppIntf = &app;

    MainWindowServerViews views(app);
    LoggedGateHost gate_host(app, state_log.get());
    TGateSession gate(io, gate_host, views, process.Launcher.Selected);
    app.SetGateSession(&gate);
    TMiniResourceService resources(manager);
    TGameLauncher game(process.Launcher, app.ServerInfo(), app, resources, {exe.parent_path(), {}, {}});
    app.SetGameLauncher(&game);
    SystemGameFolders folders;
    GameFolderContext folder_context{process.Launcher, exe, folders,
                                     [&app](TMessageType type, std::string_view text) { app.Print(type, text); }};
    LauncherForms dialog_forms({loop, platform::SystemClock(), gate, folder_context, GetDisplayModes(host.get()),
                                GetSettingFileName(platform::TempFolder(), title)});
    dialogs.SetForms(&dialog_forms);
    if (state_log) {
      WatchDialog(dialog_forms.NewAccountWindow(), "newaccount", *state_log);
      WatchDialog(dialog_forms.ChangePasswordWindow(), "changepassword", *state_log);
      WatchDialog(dialog_forms.GetBackPasswordWindow(), "getbackpassword", *state_log);
      WatchDialog(dialog_forms.SettingWindow(), "setting", *state_log);
    }

    // The backdrop runs the game-client watch and carries the main window.
    forms::TSplashForm_Login_Kaplo backdrop(
        loop, process.Skin, process.Launcher, [&app] { return static_cast<int>(app.MaxClient()); }, app);
    backdrop.FormCreate(title);
    backdrop.SetDialogs(&dialog_forms.ChangePasswordWindow(), &dialog_forms.NewAccountWindow(),
                        &dialog_forms.SettingWindow());
    TMainForm form(loop, process.Skin, &app, &backdrop);
    backdrop.SetMainForm(&form);
    app.SetBackdrop(&backdrop);
    form.OnCloseRequest = [&app](kit::Window&) { app.CloseLauncher(); };
    if (state_log) WatchWindow(form, "main", *state_log, [&] { state_log->Controls(form); });
    form.FormCreate({exe, config.SkinOffset, config.SkinSize, KeySet::Builtin().skin});
    backdrop.Show();
    activation.Set(&loop, [&backdrop, &state_log] {
      backdrop.ActivateFromOutside();
      if (state_log) state_log->BroughtToFront();
    });

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&loop](const std::error_code& ec, int) {
      if (!ec) loop.Quit();
    });
    // The demo asks for pictures of its steps (SIGUSR1).
    std::optional<PictureRequests> picture_requests;
    if (state_log && !screenshot_file.empty()) picture_requests.emplace(io, loop, form, *state_log, screenshot_file);
    if (!process.App.TerminateRequested) loop.Run();

    activation.Set(nullptr, {});
    signals.cancel();
    picture_requests.reset();
    // The clients hear that the launcher closes while their connections still stand.
    app.NotifyClientsClosing();
    DeliverPendingNotices(
        io, [&manager] { return manager.PendingSends(); }, kFarewellLimit);
    if (gate.Connected()) gate.Disconnect();
    // The window and the modules go before the application object: from here on it
    // reaches none of them (a late socket event finds no window to write to).
    app.SetGateSession(nullptr);
    app.SetGameLauncher(nullptr);
    app.SetTreeView(nullptr);
    app.SetMainForm(nullptr);
    app.SetBackdrop(nullptr);
    backdrop.SetMainForm(nullptr);
    dialogs.SetForms(nullptr);
    process.Skin.AppIntf = nullptr;
  }
  StopLogging();
  return 0;
}

}  // namespace
}  // namespace brevlin

int main() {
  try {
    return brevlin::RunLauncher();
  } catch (const std::exception& e) {
    brevlin::platform::ShowPlainMessage(std::string("brevlin: ") + e.what());
    return 0;
  }
}
