// The launcher's one application object. It is what the skin buttons, the main window,
// the login gate, the update tools and the game launch report to; it writes the status
// line and the two progress bars of the main window, and it runs the start-up chain once,
// one timer interval after the main window opened. Everything runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/client_app_links.h"
#include "app/clock_watch.h"
#include "game/game_launch_host.h"
#include "gate/gate_host.h"
#include "model/server_info.h"
#include "state/launcher_state.h"
#include "ui/kit/event_loop.h"
#include "ui/skin/iu_application.h"
#include "ui/skin/main_form_links.h"
#include "update/update_handler.h"

namespace brevlin {

class TGateSession;
class TGameLauncher;
namespace forms {
class TSplashForm_Login_Kaplo;
}

struct ClientAppLinks {
  kit::EventLoop& Loop;
  // The loop's clock: the clock watch compares its tick count with its wall time.
  const platform::IClock& Clock;
  IStartupSteps& Steps;
  IConnectedClients& Clients;
  IAppDialogs& Dialogs;
  // The game settings the resolution combobox writes.
  TGameSettings& GameSettings;
  // Set when the launcher must end; the message loop looks at it after every turn.
  std::atomic<bool>& TerminateRequested;
  // The application title (the caption of the boxes and the shortcut's name).
  std::string Title;
  // Sees every message the status line shows (a hook for observers; may be empty).
  std::function<void(TMessageType, std::string_view)> OnPrint = {};
  // Starts the browser on a web address; the system browser when empty (tests record).
  std::function<void(const std::string&)> OpenBrowser = {};
  // Runs when the start-up chain has ended, however it ended (a hook for observers).
  std::function<void()> OnStartupEnd = {};
};

class TuClientApp : public IuApplication,
                    public IMainFormApplication,
                    public IGateHost,
                    public IUpdateHandler,
                    public IGameLaunchHost {
 public:
  explicit TuClientApp(ClientAppLinks Links);
  // Tells the connected game clients that the launcher is closing.
  ~TuClientApp() override;
  TuClientApp(const TuClientApp&) = delete;
  TuClientApp& operator=(const TuClientApp&) = delete;

  // The login-gate connection and the game launch; either may be absent.
  void SetGateSession(TGateSession* Session) { FGate = Session; }
  void SetGameLauncher(TGameLauncher* Launcher) { FGameLauncher = Launcher; }
  // The backdrop under the main window; while set, the main window is shown and hidden
  // through it, so that its picture and its watch see the same visibility.
  void SetBackdrop(forms::TSplashForm_Login_Kaplo* Backdrop) { FBackdrop = Backdrop; }

  TServerInfo& ServerInfo() { return FServerInfo; }
  std::uint8_t MaxClient() const { return FServerInfo.MaxClient(); }
  const std::string& Title() const { return FLinks.Title; }
  TMainForm* MainForm() const { return FMainForm; }
  TuTreeView* TreeView() const { return FTreeView; }
  bool StartupTimerRunning() const { return FTimer.running(); }
  bool MiniTimerRunning() const { return FMiniTimer.running(); }
  bool ClockWatchOn() const { return FClockWatch.Enabled(); }
  std::int32_t PackIndex() const { return FPackIndex; }

  // The start-up chain (the start-up timer's handler); runs only once.
  void StartupTick();
  // A clock-watch event (a sped-up tick count): the clients are told and the player warned.
  void KernelEvent(std::int32_t Ident);
  // Tells the clients once: the launcher tells them as its loop ends, while their
  // connections still stand; the destructor only covers the ways out that did not.
  void NotifyClientsClosing();

  // IuApplication
  void StartGame() override;
  void CloseLauncher() override;
  void ShowNewAccount() override;
  void ShowChangePassword() override;
  void ShowGetBackPassword() override;
  // Only http:// and https:// addresses reach the browser.
  void OpenURL(const std::string& url) override;
  void ShowGameSetting() override;

  // IMainFormApplication
  void SetMainForm(TMainForm* form) override { FMainForm = form; }
  void Open() override;
  bool CheckVer() const override { return FAtCheckVer; }
  void SetTreeView(TuTreeView* tree) override { FTreeView = tree; }
  void TreeChangeNode(TuTreeView& tree, kit::TreeNode* node) override;
  void TreeMouseDown(TuTreeView& tree, const kit::MouseEvent& ev) override;
  void ServerComboboxChange(kit::ComboBox& combo) override;
  void FPLOnChange(kit::ComboBox& combo) override;

  // IGateHost, IUpdateHandler, IGameLaunchHost: the status line. Dropped while there is
  // no main window. A type outside the enumeration keeps the colour but sets the text.
  void Print(TMessageType MessageType, std::string_view Message) override;
  void SetButtonsEnabled(bool Enabled) override;
  void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) override;

  // IUpdateHandler: the current bar follows one file, the overall bar counts items.
  void PrintEx(const TUpdateItem& UpdateItem, std::string_view Message) override;
  void DoFileBegin() override;
  void DoFileEnd() override;
  void DoProgress(const TUpdateItem& UpdateItem, std::int32_t Total, std::int32_t Position) override;
  void DoBeginUpdateItem(const TUpdateItem& UpdateItem, std::int32_t AllSize) override;
  void DoEndUpdateItem(const TUpdateItem& UpdateItem, std::int32_t AllSize) override;
  void DoBeginUpdateClass(std::int32_t Count) override;

  // IGameLaunchHost
  void ShowErrorBox(std::string_view Caption, std::string_view Text) override;
  void MinimizeLauncher() override;
  void HideMainWindow() override;
  void ShowMainWindow() override;

 private:
  void RunStartupChain();
  void RunEmbeddedFileStep();
  void Terminate();
  template <class Fn>
  void ForEachProgressBar(std::string_view ClassName, Fn&& fn);

  ClientAppLinks FLinks;
  bool FAtCheckVer = true;
  TMainForm* FMainForm = nullptr;
  TuTreeView* FTreeView = nullptr;
  TServerInfo FServerInfo;
  std::int32_t FPackIndex = 0;
  kit::Timer FTimer;
  kit::Timer FMiniTimer;
  // Switched on at the end of the start-up chain; sampled once a second.
  app::ClockWatch FClockWatch;
  kit::Timer FClockTimer;
  TGateSession* FGate = nullptr;
  TGameLauncher* FGameLauncher = nullptr;
  forms::TSplashForm_Login_Kaplo* FBackdrop = nullptr;
  bool FClientsToldClosing = false;
};

}  // namespace brevlin
