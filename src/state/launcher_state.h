// The values the launcher's subsystems share for the whole process: the game folder, the
// files written for the game client and the archive tools, the server the player picked,
// the game settings and the running game clients. The process's one is part of the
// process state (app/process_state.h); a module that reads or writes these values takes
// a reference to them (or to the part it needs) from whoever creates it.
//
// Everything here is touched on the main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brevlin {

// The server the player picked last: what the game client is started for. Written when
// a server is selected (the login-gate connection), read by the game launch.
struct TSelectedServer {
  std::string Name;  // the server's DisplayName (UTF-8)
  std::string Key;   // the server's Key as 8-bit (code page 936) text
  std::string Host;  // the address actually connected to, after resolution
  int Port = 0;

  friend bool operator==(const TSelectedServer&, const TSelectedServer&) = default;
};

// How the game client is started: defaults, then what the server information imposes,
// then the player's settings file and settings dialog.
struct TGameSettings {
  bool FullScreen = false;
  bool VBlank = true;
  bool Do3D = true;
  bool HighQuality = false;  // kept in the settings file, used nowhere else
  int ScreenWidth = 1024;
  int ScreenHeight = 768;

  friend bool operator==(const TGameSettings&, const TGameSettings&) = default;
};

struct LauncherState {
  // The game folder, ending with a separator; empty until the game-folder check sets it.
  std::filesystem::path HomePath;
  // The launcher copied itself into the chosen game folder and must restart from there.
  bool NeedRelaunch = false;
  // The temporary file holding the archive library written out at start-up; deleted at
  // shutdown.
  std::filesystem::path UnrarDllPath;
  // The protected-file list written for the game client after each load of the server
  // information (empty until then).
  std::string SecurityFilePath;
  TSelectedServer Selected;
  // The game client's file name inside HomePath: the server information's when it names
  // one, set at each start.
  std::string ClientFileName;
  TGameSettings Game;
  // One entry per game client started and still believed running: its process handle as
  // decimal text.
  std::vector<std::string> ClientProcessList;

  friend bool operator==(const LauncherState&, const LauncherState&) = default;
};

}  // namespace brevlin
