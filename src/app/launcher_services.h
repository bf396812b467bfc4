// The launcher's start-up steps and the services the server-info acquisition asks for,
// made of the real modules: the acquisition, the self-update, the embedded files of the
// launcher file, the desktop shortcut, the on-demand registry, the update flows, the
// micro-client resource manager and its local server.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/client_app.h"
#include "app/client_app_links.h"
#include "app/embedded_config.h"
#include "app/server_info_acquisition.h"
#include "mini/download_manager.h"
#include "mini/mini_ver_download.h"
#include "state/launcher_state.h"
#include "update/file_down_manager.h"

namespace brevlin {

class MainWindowLists;

struct LauncherServicesSettings {
  std::filesystem::path Exe;  // the running launcher file
  TEmbeddedConfig Config;     // its trailer
  // The display modes the settings file may name.
  std::function<std::vector<std::string>()> DisplayModes;
  // Runs after each acquisition with its outcome (a hook for observers).
  std::function<void(bool)> AfterServerInfo;
};

class TLauncherServices : public IStartupSteps, public IServerInfoHost, public IConnectedClients {
 public:
  // `App` must be made with this object as its steps and clients; the services use it
  // for the status line, the server information and the main window.
  TLauncherServices(LauncherState& State, TDownLoaderManager& Manager, LauncherServicesSettings Settings);
  ~TLauncherServices() override;
  TLauncherServices(const TLauncherServices&) = delete;
  TLauncherServices& operator=(const TLauncherServices&) = delete;

  void SetApp(TuClientApp& App);
  TFileDownManager& OnDemandFiles() { return FFiles; }

  // IStartupSteps
  bool CheckServerInfo() override;
  bool UpdateMySelf() override;
  bool HasEmbeddedFiles() override;
  void ExtractEmbeddedFiles() override;
  bool LauncherInGameFolder() override;
  void CreateDesktopShortcut() override;
  void RegisterOnDemandFiles() override;
  void UpdateSysFiles() override;
  void UpdateBgFiles() override;
  void Log(std::string_view Line) override;

  // IServerInfoHost
  void Print(TMessageType MessageType, std::string_view Message) override;
  void StartMiniClient(const std::string& Password, const std::string& Site) override;
  void StartLocalServer() override;
  void SetGameDefaults(const GameDisplayDefaults& Defaults) override;
  void LoadGameSettings() override;
  IServerListsView* ServerListsView() override;
  std::optional<Bytes> ShieldLibraryResource() override { return std::nullopt; }

  // IConnectedClients
  int ClientCount() const override { return FManager.ClientCount(); }
  void BoardCastIdent(std::int32_t Ident) override { FManager.BoardCastIdent(Ident); }

 private:
  TuClientApp& App() const;

  LauncherState& FState;
  TDownLoaderManager& FManager;
  LauncherServicesSettings FSettings;
  TuClientApp* FApp = nullptr;
  TFileDownManager FFiles;
  TMiniVerDownload FVerDownload;
  std::unique_ptr<MainWindowLists> FLists;
  TMainForm* FListsForm = nullptr;
};

}  // namespace brevlin
