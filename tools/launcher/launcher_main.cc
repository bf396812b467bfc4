// brevlin: the launcher. It reads its configuration from its own trailer, lets only one
// launcher of its title run, settles the game folder, then builds the application object
// and the main window and runs the kit's one event loop until the player closes it (or
// SIGTERM/SIGINT arrives); everything is then taken down in the reverse order.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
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
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process_id.h"
#include "platform/single_instance.h"
#include "state_log.h"
#include "ui/forms/backdrop.h"
#include "ui/forms/dir_choose_form.h"
#include "ui/hosts/sdl_host.h"
#include "ui/kit/font.h"
#include "ui/kit/image.h"
#include "ui/skin/main_form.h"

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

// The display's colour depth is the window system's business on Linux: nothing to repair.
// The step keeps its place before the game-folder check.
void CheckDisplayColorDepth() {}

// No firewall registration on Linux: the launcher only makes outgoing connections and
// listens on loopback.
void AuthorizeFirewall() {}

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
  auto host = platform::SdlHost::Create(&error);
  if (!host) {
    std::fprintf(stderr, "brevlin: %s\n", error.c_str());
    return 0;
  }
  if (kit::FontLibrary::Instance().Default() == nullptr) {
    std::fprintf(stderr, "brevlin: no font with Chinese characters found\n");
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
  AuthorizeFirewall();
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
    KitAppDialogs dialogs(loop, app_ptr, process.Launcher.Game);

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
      auto picture = main != nullptr ? host->Capture(main->host_window().id()) : std::nullopt;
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
    TGateSession gate(io, app, views, process.Launcher.Selected);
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
    if (!process.App.TerminateRequested) loop.Run();

    activation.Set(nullptr, {});
    signals.cancel();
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
    std::fprintf(stderr, "brevlin: %s\n", e.what());
    return 0;
  }
}
