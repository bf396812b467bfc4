// Server-info acquisition, the first step of the start-up chain: the optional network
// shield, the server-information text (a primary address and two backups, each
// fall-back reported on the status line), the fastest micro-client resource site, the
// main window's lists, the security file for the game client, and ItemDescList.txt.
// When the launcher names no server-list address, a built-in list is used instead.
//
// Everything runs on the main thread and blocks it for each request (the HTTP client
// keeps the event loop turning meanwhile). What belongs to other parts of the launcher
// (status line, resource manager, local server, game settings, the window's controls,
// the log) is reached through IServerInfoHost.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/embedded_config.h"
#include "app/server_lists_view.h"
#include "app/shield.h"
#include "base/bytes.h"
#include "base/message_type.h"
#include "model/server_info.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "state/launcher_state.h"

namespace brevlin {

// Game display defaults taken from the server information; the game settings file
// overrides them afterwards.
struct GameDisplayDefaults {
  bool FullScreen = false;
  bool VBlank = true;
  bool Do3D = true;
  // 1024×768 or 800×600 when the operator imposes a size; none keeps the player's.
  std::optional<std::pair<int, int>> ScreenSize;
};

class IServerInfoHost {
 public:
  virtual ~IServerInfoHost() = default;
  // The status line.
  virtual void Print(TMessageType MessageType, std::string_view Message) = 0;
  // One failure line of the log (level llMessage).
  virtual void Log(std::string_view Line) = 0;
  // Gives the resource manager the package password and the chosen site (empty when no
  // site answered), fetches the version package from that site and starts the download
  // workers (12 normal, 4 for important requests).
  virtual void StartMiniClient(const std::string& Password, const std::string& Site) = 0;
  // Starts the local resource server for the game clients.
  virtual void StartLocalServer() = 0;
  virtual void SetGameDefaults(const GameDisplayDefaults& Defaults) = 0;
  // Loads the player's game settings file (its values override the defaults).
  virtual void LoadGameSettings() = 0;
  // The main window's controls; null while there is no main window.
  virtual IServerListsView* ServerListsView() = 0;
  // The launcher's own copy of the shield library, if it carries one.
  virtual std::optional<Bytes> ShieldLibraryResource() = 0;
};

struct ServerInfoAcquisitionSettings {
  std::filesystem::path LauncherFolder;  // the shield library and data/ItemDescList.txt
  // How long a request may see no traffic before it is abandoned.
  std::chrono::milliseconds SilenceTimeout = platform::kDefaultHttpSilence;
  // The clock that times pings; the system clock when null. Must outlive the acquisition.
  const platform::IClock* Clock = nullptr;
  // Key of the server-info text; empty: the built-in one.
  std::string ServerInfoKey;
};

class TServerInfoAcquisition {
 public:
  // Reads the game folder (the resource folder lives in it) from Launcher and records
  // there the protected-file list it writes for the game client.
  TServerInfoAcquisition(TServerInfo& ServerInfo, LauncherState& Launcher, IServerInfoHost& Host,
                         ServerInfoAcquisitionSettings Settings);

  // The whole acquisition for the configuration trailer `Config`; true when a non-empty
  // server list is in place.
  bool CheckServerInfo(const TEmbeddedConfig& Config);

  // One attempt at the server-information text; applies it on success. Any failure is
  // logged with Label and gives false.
  bool FetchServerList(std::string_view Label, std::string_view Url);
  // One attempt at the shield information.
  bool FetchShieldInfo(std::string_view Label, std::string_view Url);
  void StartShield() { FShield.Start(); }
  // Loads the received text (code page 936 bytes) and applies it. The text is checked
  // in full first (it loads; its resource folder stays inside the game folder and can
  // be made; its security file can be written), then the local server is started and
  // the model and the main window's lists take the text. When any of that fails, this
  // throws and the model, the lists, the micro-client and the security file stay as the
  // last accepted text left them. A failure of the micro-client (which is then marked
  // off in the model) or of the game settings only costs a log line. A number taken at
  // its property's bound is logged.
  void ApplyServerInfo(std::string_view Body);
  // The resource site (ending in "/") with the quickest ping; on equal times the later
  // line wins. Empty when no site answered.
  std::string SelectFastestSite(const std::vector<std::string>& List);
  // Milliseconds until `Url` answered 200 or 404 (a silent site counts as a 404 after
  // the silence timeout), else -1.
  std::int64_t PingSite(std::string_view Url);
  void FillServerLists();
  bool CheckServerListNotEmpty();
  // Fetches <scheme>//<host>/RED_Def/<FileName> of BaseUrl into the launcher's data
  // folder. Every failure is ignored.
  void DownloadItemDescList(std::string_view BaseUrl, std::string_view FileName);

  TShield& Shield() { return FShield; }

 private:
  platform::HttpClient ListClient() const;
  // Runs Step; a failure is logged as the failed fetch of Label and gives false.
  bool Attempt(std::string_view Label, const std::function<void()>& Step);
  // The built-in list, taken whole or not at all like a downloaded text: throws when
  // the lists refuse it. The game settings are loaded after it and only logged on failure.
  void UseBuiltinServerList();
  // Puts Next into the model and fills the lists from it; on failure both go back.
  void TakeServerList(const TServerInfo& Next);
  void StartMiniClient();
  // Hands over the display defaults (when the list brings any) and loads the player's
  // game settings over them; a failure only costs a log line.
  void LoadGameSettings(const std::optional<GameDisplayDefaults>& Defaults);
  // The protected-file list in a fresh temporary file, for the game client.
  static std::filesystem::path WriteSecurityFile(const TSecurityFiles& Files);
  // Makes File the list handed to the game client, removing the earlier one.
  void UseSecurityFile(const std::filesystem::path& File);

  TServerInfo& FServerInfo;
  LauncherState& FLauncher;
  IServerInfoHost& FHost;
  ServerInfoAcquisitionSettings FSettings;
  TShield FShield;
};

// Splits a text into lines at CR LF, LF or CR (a final line break adds no empty line).
std::vector<std::string> SplitLines(std::string_view Text);

// The folder HomePath + ResFolder, with the published "\" separators turned into the
// system's. Throws std::runtime_error when ResFolder is absolute or climbs out of the
// game folder with "..".
std::filesystem::path ResourceFolderPath(const std::filesystem::path& HomePath, std::string_view ResFolder);

}  // namespace brevlin
