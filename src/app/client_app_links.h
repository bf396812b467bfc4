// What the application object reaches beyond its own windows: the work of each start-up
// step, the connected game clients, the dialogs and the end of the program. The launcher
// program wires the real modules in; tests hand in fakes that record and fail on demand.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/message_type.h"
#include "gate/gate_host.h"

namespace brevlin {

class TServerInfo;

// The steps of the start-up chain that touch the network, the disk or other modules.
// A step that throws ends the chain where it stands (the launcher stays in its checking
// state), except the embedded-file step, whose failure is logged and passed over.
class IStartupSteps {
 public:
  virtual ~IStartupSteps() = default;
  // The server information; false when no usable server list is in place.
  virtual bool CheckServerInfo() = 0;
  // True when a newer launcher was started and this one must end.
  virtual bool UpdateMySelf() = 0;
  // True when the launcher file carries embedded files between its skin and its trailer.
  virtual bool HasEmbeddedFiles() = 0;
  virtual void ExtractEmbeddedFiles() = 0;
  // True when the launcher runs from the game folder itself.
  virtual bool LauncherInGameFolder() = 0;
  virtual void CreateDesktopShortcut() = 0;
  virtual void RegisterOnDemandFiles() = 0;
  virtual void UpdateSysFiles() = 0;
  virtual void UpdateBgFiles() = 0;
  // One failure line of the log.
  virtual void Log(std::string_view Line) = 0;
};

// The game clients connected to the local resource server.
class IConnectedClients {
 public:
  virtual ~IConnectedClients() = default;
  virtual int ClientCount() const = 0;
  // Sends a notice ident to every connected client.
  virtual void BoardCastIdent(std::int32_t Ident) = 0;
};

// Where a dialog of the given size goes.
struct DialogPlace {
  int Left = 0;
  int Top = 0;
};

// The modal windows the application opens. Each opener is handed the main window's
// bounds so that the dialog is placed centred over it (see CenterOver).
class IAppDialogs {
 public:
  virtual ~IAppDialogs() = default;
  // A yes/no question; true for yes.
  virtual bool AskYesNo(std::string_view Caption, std::string_view Text) = 0;
  virtual void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) = 0;
  virtual void ShowNewAccount(const TServerInfo& ServerInfo, int MainLeft, int MainTop, int MainWidth,
                              int MainHeight) = 0;
  virtual void ShowChangePassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) = 0;
  virtual void ShowGetBackPassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) = 0;
  // Loads the settings into the dialog and saves them when it closes with OK.
  virtual void ShowGameSetting(int MainLeft, int MainTop, int MainWidth, int MainHeight) = 0;
};

// The dialog of Width x Height centred over the main window; halves are truncated
// toward zero, so a dialog wider than the main window starts left of it.
inline DialogPlace CenterOver(int MainLeft, int MainTop, int MainWidth, int MainHeight, int Width, int Height) {
  return {MainLeft + (MainWidth - Width) / 2, MainTop + (MainHeight - Height) / 2};
}

}  // namespace brevlin
