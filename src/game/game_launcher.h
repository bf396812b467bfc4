// The start button: makes sure the local resource server listens, writes the client and
// its data files into the game folder, and starts one game client with its launch record,
// up to the server information's maximum number of clients. Main thread only.
//
// A client file is replaced whole or not at all; one that differs from the launcher's and
// cannot be replaced (a running client holds it, it is read-only) stops the start with a
// word on the status line rather than starting a stale client. A Windows client on Linux
// is started through Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "game/game_launch_host.h"
#include "game/launcher_resources.h"
#include "model/server_info.h"
#include "state/launcher_state.h"

namespace brevlin {

struct TGameLaunchOptions {
  // Where d3dx9_33.dll is written when the system has none (the launcher's folder).
  std::filesystem::path LauncherFolder;
  // The Wine program for Windows clients; empty: `wine` on PATH.
  std::filesystem::path WineProgram;
  // The four files handed to the client; the ones compiled in when empty.
  std::function<std::span<const std::uint8_t>(TLauncherResource)> Resources;
};

class TGameLauncher {
 public:
  TGameLauncher(LauncherState& State, const TServerInfo& ServerInfo, IGameLaunchHost& Host,
                IClientResourceService& Service, TGameLaunchOptions Options);

  // Starts one client or says on the status line (or in a box) why not.
  void StartGame();
  // The client watch's tick (every 1,000 ms).
  void WatchClients();

 private:
  std::span<const std::uint8_t> Resource(TLauncherResource Which) const;
  void EnsureDirectXLibrary() const;
  // False when the client program differs from the launcher's and stays so.
  bool ExtractClientResources() const;
  bool MicroClientReady() const;

  LauncherState& FState;
  const TServerInfo& FServerInfo;
  IGameLaunchHost& FHost;
  IClientResourceService& FService;
  TGameLaunchOptions FOptions;
};

}  // namespace brevlin
