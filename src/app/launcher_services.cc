/*
 * Implements the launcher's start-up steps, the server-info host callbacks and the
 * connected-clients hooks over the real modules. State is shared with the rest of the launcher
 * through LauncherState (home path, relaunch flag, game display settings), through the settings
 * (launcher path and its trailer config) and through the micro-client download manager. The
 * application object must be attached with SetApp before any method that reaches App(); until then
 * those methods throw std::logic_error. The server-list adapter is cached per main form and
 * rebuilt when the form changes.
 */
#include "app/launcher_services.h"

#include <stdexcept>

#include "app/launcher_embedded_files.h"
#include "app/main_window_lists.h"
#include "game/desktop_shortcut.h"
#include "game/game_settings_file.h"
#include "log/logger.h"
#include "mini/resource_fetcher.h"
#include "platform/paths.h"
#include "platform/process_id.h"
#include "platform/script_runner.h"
#include "update/archive.h"
#include "update/self_update.h"
#include "update/update_flows.h"

namespace brevlin {

namespace fs = std::filesystem;

// The settings are moved in; FVerDownload shares the manager and gets its own HTTP fetcher.
TLauncherServices::TLauncherServices(LauncherState& State, TDownLoaderManager& Manager,
                                     LauncherServicesSettings Settings)
    : FState(State),
      FManager(Manager),
      FSettings(std::move(Settings)),
      FVerDownload(Manager, MakeHttpResourceFetcher()) {}

TLauncherServices::~TLauncherServices() = default;

void TLauncherServices::SetApp(TuClientApp& App) { FApp = &App; }

TuClientApp& TLauncherServices::App() const {
  if (FApp == nullptr) throw std::logic_error("launcher services used before the application object exists");
  return *FApp;
}

// A new acquisition object is built for each call, with the launcher's folder taken from the
// executable path. The AfterServerInfo hook sees both success and failure before the result is
// returned.
bool TLauncherServices::CheckServerInfo() {
  ServerInfoAcquisitionSettings settings;
  settings.LauncherFolder = FSettings.Exe.parent_path();
  TServerInfoAcquisition acquisition(App().ServerInfo(), FState, *this, settings);
  const bool ok = acquisition.CheckServerInfo(FSettings.Config);
  if (FSettings.AfterServerInfo) FSettings.AfterServerInfo(ok);
  return ok;
}

// The script runner starts the update script detached, so this process can exit while the script
// replaces its file.
bool TLauncherServices::UpdateMySelf() {
  SelfUpdateContext context{
      App().ServerInfo(),
      FState.HomePath,
      FSettings.Exe,
      platform::CurrentProcessId(),
      App(),
      {},
      [](const SelfUpdatePlan&, const ScriptText& script) { platform::RunScriptDetached(script); }};
  // On failure NeedRelaunch keeps its value; it is cleared only after a successful update.
  if (!brevlin::UpdateMySelf(context)) return false;
  FState.NeedRelaunch = false;
  return true;
}

bool TLauncherServices::HasEmbeddedFiles() {
  // The error_code overload makes an unreadable or missing launcher file answer false instead of
  // throwing.
  std::error_code ec;
  const auto size = fs::file_size(FSettings.Exe, ec);
  return !ec && EmbeddedBlockOf(FSettings.Config, size).has_value();
}

// The list of extracted files is discarded; a launcher that cannot be opened makes
// ExtractEmbeddedFilesOf throw to the caller.
void TLauncherServices::ExtractEmbeddedFiles() {
  EmbeddedExtractContext context;
  context.HomePath = FState.HomePath;
  context.ResFolder = App().ServerInfo().ResFolder();
  context.Unzip = [](const fs::path& zip, const fs::path& folder) { ExtractArchive(zip, folder); };
  ExtractEmbeddedFilesOf(FSettings.Exe, FSettings.Config, context);
}

bool TLauncherServices::LauncherInGameFolder() {
  // Both sides name the folder with a trailing separator.
  return (FSettings.Exe.parent_path() / "").native() == FState.HomePath.native();
}

void TLauncherServices::CreateDesktopShortcut() { brevlin::CreateDesktopShortcut(FSettings.Exe, App().Title()); }

void TLauncherServices::RegisterOnDemandFiles() { brevlin::RegisterOnDemandFiles(App().ServerInfo(), FFiles); }

void TLauncherServices::UpdateSysFiles() { brevlin::UpdateSysFiles({App().ServerInfo(), FState.HomePath, App(), {}}); }

void TLauncherServices::UpdateBgFiles() { brevlin::UpdateBgFiles({App().ServerInfo(), FState.HomePath, App(), {}}); }

void TLauncherServices::Log(std::string_view Line) { TLogger::AddLog(Line); }

void TLauncherServices::Print(TMessageType MessageType, std::string_view Message) { App().Print(MessageType, Message); }

// The password and site are given to the manager before the version file download and before
// StartWork, so the manager's work starts with both already set.
void TLauncherServices::StartMiniClient(const std::string& Password, const std::string& Site) {
  FManager.SetPassWord(Password);
  FManager.SetResURL(Site);
  const fs::path local = FState.HomePath / App().ServerInfo().ResFolder() / "MiniVer.dat";
  FVerDownload.DownLoadMiniClientVerFile(Site, local, Password);
  FManager.StartWork(12, 4);
}

void TLauncherServices::StartLocalServer() { FManager.StartSocekt(); }

// Without a ScreenSize the previous width and height are kept; the three flags are always
// overwritten.
void TLauncherServices::SetGameDefaults(const GameDisplayDefaults& Defaults) {
  FState.Game.FullScreen = Defaults.FullScreen;
  FState.Game.VBlank = Defaults.VBlank;
  FState.Game.Do3D = Defaults.Do3D;
  if (Defaults.ScreenSize) {
    FState.Game.ScreenWidth = Defaults.ScreenSize->first;
    FState.Game.ScreenHeight = Defaults.ScreenSize->second;
  }
}

void TLauncherServices::LoadGameSettings() {
  // With no DisplayModes callback the settings loader gets an empty list of modes.
  const auto modes = FSettings.DisplayModes ? FSettings.DisplayModes() : std::vector<std::string>{};
  LoadGameSetting(FState.Game, GetSettingFileName(platform::TempFolder(), App().Title()), modes);
}

// Returns null while there is no main form. A different form pointer replaces the cached adapter,
// so controls of an earlier form are never written through.
IServerListsView* TLauncherServices::ServerListsView() {
  TMainForm* form = App().MainForm();
  if (form == nullptr) return nullptr;
  if (form != FListsForm) {
    FLists = std::make_unique<MainWindowLists>(*form);
    FListsForm = form;
  }
  return FLists.get();
}

}  // namespace brevlin
