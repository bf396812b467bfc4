// The launcher's modal windows on the kit: the questions, message boxes and dialogs of
// the application object, and the server views the login
// gate reads (the tree's node under the mouse, the combobox's selection).
#pragma once

#include <string>
#include <string_view>

#include "app/client_app.h"
#include "app/client_app_links.h"
#include "gate/gate_host.h"
#include "launcher_forms.h"
#include "state_log.h"
#include "ui/kit/event_loop.h"
#include "ui/kit/message_box.h"

namespace brevlin {

class KitAppDialogs : public IAppDialogs {
 public:
  // `Log` (may be null) hears of every question and message box.
  KitAppDialogs(kit::EventLoop& Loop, TuClientApp*& App, TGameSettings& Settings, StateLog* Log = nullptr)
      : FLoop(Loop), FApp(App), FSettings(Settings), FLog(Log) {}
  // The dialog windows come after the gate session, which comes after the application
  // object; until then (and after they are gone) the openers do nothing.
  void SetForms(LauncherForms* Forms) { FForms = Forms; }
  bool AskYesNo(std::string_view Caption, std::string_view Text) override;
  void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) override;
  // The dialogs open over the main window; the main window's bounds are its own.
  void ShowNewAccount(const TServerInfo& ServerInfo, int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowChangePassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowGetBackPassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowGameSetting(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;

 private:
  const kit::Window* Owner() const;
  kit::ModalResult RunBox(const std::string& Text, const std::string& Caption, kit::MessageButtons Buttons,
                          kit::MessageIcon Icon);
  kit::EventLoop& FLoop;
  TuClientApp*& FApp;
  TGameSettings& FSettings;
  StateLog* FLog;
  LauncherForms* FForms = nullptr;
};

// The server tree and combobox of the application object's main window.
class MainWindowServerViews : public IServerViews {
 public:
  explicit MainWindowServerViews(TuClientApp& App) : FApp(App) {}
  std::optional<TuCollectionItem*> TreeNodeAt(int X, int Y) override;
  TuCollectionItem* ComboboxSelection() override;

 private:
  TuClientApp& FApp;
};

}  // namespace brevlin
