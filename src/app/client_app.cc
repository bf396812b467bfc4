/*
 * Runs the launcher's application object, which the windows, the login gate, the updater and the
 * game launch call into. It answers through the main form's skin components and the links it was
 * built with. Open arms a one-second timer whose handler stops that timer and runs the start-up
 * chain. The chain does the server check, self-update, embedded files, shortcut and file updates,
 * then starts the micro-client timer and the clock watch. Status text goes to the info labels,
 * progress goes to bars found by class name, and dialogs get the main form's bounds.
 */
#include "app/client_app.h"

#include <exception>
#include <random>

#include "crypto/keys.h"
#include "game/game_launcher.h"
#include "game/screen_size.h"
#include "gate/gate_session.h"
#include "mini/mini_res_request.h"
#include "platform/open_url.h"
#include "stored/app_texts.h"
#include "ui/forms/backdrop.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/progress_bar.h"
#include "ui/skin/main_form.h"
#include "ui/skin/skin_controls.h"

namespace brevlin {

namespace {

// The buttons that only make sense while a login gate is connected.
bool IsGateButton(std::string_view ClassName) {
  // Matched by the exact class name the skin reports, spelling included.
  return ClassName == "TuStartBtton" || ClassName == "TuGetBackPassButton" || ClassName == "TuRegisterButton" ||
         ClassName == "TuChangePassButton";
}

}  // namespace

TuClientApp::TuClientApp(ClientAppLinks Links)
    : FLinks(std::move(Links)),
      FTimer(FLinks.Loop),
      FMiniTimer(FLinks.Loop),
      FClockWatch(FLinks.Clock, [this](std::int32_t Ident) { KernelEvent(Ident); }),
      FClockTimer(FLinks.Loop) {
  // Seeded afresh on each run, so the index is any value from 0 to 9999, with no guarantee that
  // two runs differ.
  std::mt19937 generator{std::random_device{}()};
  FPackIndex = std::uniform_int_distribution<std::int32_t>(0, 9999)(generator);
  FTimer.OnTimer = [this] { StartupTick(); };
  // The micro-client's own threads do the work; the timer only marks it as switched on.
  FMiniTimer.OnTimer = [] {};
  // Each tick samples the clock watch, which does nothing until the start-up chain enables it.
  FClockTimer.OnTimer = [this] { FClockWatch.Sample(); };
}

TuClientApp::~TuClientApp() {
  // No exception may leave the destructor, so a failed notice is only logged.
  try {
    NotifyClientsClosing();
  } catch (const std::exception& e) {
    FLinks.Steps.Log(e.what());
  }
}

void TuClientApp::Open() { FTimer.Start(1000); }

void TuClientApp::StartupTick() {
  // The timer is stopped before the chain runs, so a slow or throwing chain is not entered again
  // on a later tick.
  FTimer.Stop();
  try {
    RunStartupChain();
  } catch (const std::exception& e) {
    // The chain ends where it failed; the launcher stays in its checking state.
    FLinks.Steps.Log(e.what());
    Print(mtError, e.what());
  }
  // Called after success and failure alike, which lets observers wait for the chain's end.
  if (FLinks.OnStartupEnd) FLinks.OnStartupEnd();
}

void TuClientApp::RunStartupChain() {
  IStartupSteps& steps = FLinks.Steps;
  // Without server information no other step runs, but the checking state still ends.
  if (!steps.CheckServerInfo()) {
    FAtCheckVer = false;
    return;
  }
  // Once a newer launcher has started, this one ends at once and FAtCheckVer stays true.
  if (steps.UpdateMySelf()) {
    Terminate();
    return;
  }
  RunEmbeddedFileStep();
  // The shortcut is made only when the server asks for one and the launcher sits in the game
  // folder.
  if (FServerInfo.CreateShortCut() && steps.LauncherInGameFolder()) steps.CreateDesktopShortcut();
  steps.RegisterOnDemandFiles();
  if (FServerInfo.GetSysFileCount() > 0) steps.UpdateSysFiles();
  if (FServerInfo.GetBgFileCount() > 0) steps.UpdateBgFiles();
  // The micro-client timer's handler is empty: whether it runs is its only state, which
  // MiniTimerRunning reads.
  if (FServerInfo.EnabledMini()) {
    FMiniTimer.Start(1000);
  } else {
    FMiniTimer.Stop();
  }
  // Enabling the watch starts its first window from the present reading, so the time the steps
  // above took is never measured.
  FClockWatch.SetEnabled(true);
  FClockTimer.Start(1000);
  // Cleared last, so CheckVer is true during every step above, and it stays true if one of them
  // throws.
  FAtCheckVer = false;
}

void TuClientApp::RunEmbeddedFileStep() {
  IStartupSteps& steps = FLinks.Steps;
  if (!steps.HasEmbeddedFiles()) return;
  Print(mtNormal, DecryptText(stored::app::kEmbedExtractBegin));
  try {
    steps.ExtractEmbeddedFiles();
  } catch (const std::exception& e) {
    // A failed extraction is only logged, and the end message is still printed after it.
    steps.Log(DecryptText(stored::app::kEmbedExtractFailed) + e.what());
  }
  Print(mtNormal, DecryptText(stored::app::kEmbedExtractEnd));
}

void TuClientApp::Terminate() {
  // The flag is set before the loop is told to quit, so the loop sees it on the turn that ends.
  FLinks.TerminateRequested = true;
  FLinks.Loop.Quit();
}

void TuClientApp::KernelEvent(std::int32_t Ident) {
  FLinks.Clients.BoardCastIdent(Ident);
  Print(mtError, DecryptText(stored::app::kClockSpedUp));
}

void TuClientApp::NotifyClientsClosing() {
  // The flag sends the notice only once, whether the loop's end or the destructor asks first.
  if (FClientsToldClosing) return;
  FClientsToldClosing = true;
  FLinks.Clients.BoardCastIdent(kNoticeLauncherClosing);
}

void TuClientApp::StartGame() {
  if (FGameLauncher != nullptr) FGameLauncher->StartGame();
}

void TuClientApp::CloseLauncher() {
  // The question is asked only while game clients are connected, and a No keeps the launcher
  // running.
  if (FLinks.Clients.ClientCount() > 0 &&
      !FLinks.Dialogs.AskYesNo(FLinks.Title, DecryptText(stored::app::kCloseWithClients))) {
    return;
  }
  if (FGate != nullptr && FGate->Connected()) FGate->Disconnect();
  Terminate();
}

namespace {

struct MainBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

MainBounds BoundsOf(const TMainForm* Form) {
  // Without a main window the dialogs get an all-zero rectangle, so CenterOver starts a dialog at
  // minus half its size.
  if (Form == nullptr) return {};
  const kit::Rect r = Form->bounds();
  return {r.x, r.y, r.width, r.height};
}

}  // namespace

void TuClientApp::ShowNewAccount() {
  const MainBounds b = BoundsOf(FMainForm);
  FLinks.Dialogs.ShowNewAccount(FServerInfo, b.Left, b.Top, b.Width, b.Height);
}

void TuClientApp::ShowChangePassword() {
  const MainBounds b = BoundsOf(FMainForm);
  FLinks.Dialogs.ShowChangePassword(b.Left, b.Top, b.Width, b.Height);
}

void TuClientApp::ShowGetBackPassword() {
  const MainBounds b = BoundsOf(FMainForm);
  FLinks.Dialogs.ShowGetBackPassword(b.Left, b.Top, b.Width, b.Height);
}

void TuClientApp::ShowGameSetting() {
  const MainBounds b = BoundsOf(FMainForm);
  FLinks.Dialogs.ShowGameSetting(b.Left, b.Top, b.Width, b.Height);
}

void TuClientApp::OpenURL(const std::string& url) {
  // Link buttons carry addresses from the skin and the server list: anything but a web
  // address (a local file, a program, a shell command) is refused. Failures stay silent.
  if (!platform::IsBrowserUrl(url)) return;
  // Tests and other hosts can replace the system browser through this hook.
  if (FLinks.OpenBrowser) {
    FLinks.OpenBrowser(url);
  } else {
    platform::OpenUrlInBrowser(url);
  }
}

void TuClientApp::TreeChangeNode(TuTreeView&, kit::TreeNode*) {
  if (FGate != nullptr) FGate->TreeChangeNode();
}

void TuClientApp::TreeMouseDown(TuTreeView&, const kit::MouseEvent& ev) {
  if (FGate != nullptr) FGate->TreeMouseDown(ev.pos.x, ev.pos.y);
}

void TuClientApp::ServerComboboxChange(kit::ComboBox&) {
  if (FGate != nullptr) FGate->ServerComboboxChange();
}

void TuClientApp::FPLOnChange(kit::ComboBox& combo) { brevlin::FPLOnChange(FLinks.GameSettings, combo.text()); }

void TuClientApp::Print(TMessageType MessageType, std::string_view Message) {
  if (FMainForm == nullptr) return;
  // Every info label gets the same text; the type check skips all other components.
  for (SkinComponent* c : FMainForm->components()) {
    auto* label = dynamic_cast<TuInfLable*>(&c->AsWidget());
    if (label == nullptr) continue;
    kit::Font font = label->font();
    switch (MessageType) {
      case mtNormal:
        font.color = kit::Color::Rgb(0, 255, 0);
        break;
      case mtError:
        font.color = kit::Color::Rgb(255, 0, 0);
        break;
      case mtWaringin:
        font.color = kit::Color::Rgb(255, 255, 0);
        break;
      // Any other type keeps the label's current colour.
      default:
        break;
    }
    label->SetFont(font);
    label->SetCaption(std::string(Message));
  }
  // Observers are told only while a main window exists, because the early return skips this call
  // too.
  if (FLinks.OnPrint) FLinks.OnPrint(MessageType, Message);
}

void TuClientApp::SetButtonsEnabled(bool Enabled) {
  if (FMainForm == nullptr) return;
  for (SkinComponent* c : FMainForm->components()) {
    // Only the four gate buttons change; every other component is left as it is.
    if (IsGateButton(c->ClassName())) c->AsWidget().SetEnabled(Enabled);
  }
}

void TuClientApp::ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) {
  FLinks.Dialogs.ShowMessageBox(Caption, Text, Icon);
}

template <class Fn>
void TuClientApp::ForEachProgressBar(std::string_view ClassName, Fn&& fn) {
  if (FMainForm == nullptr) return;
  for (SkinComponent* c : FMainForm->components()) {
    // A component must match the class name and also be a progress bar; other components with that
    // name are skipped.
    if (c->ClassName() != ClassName) continue;
    if (auto* bar = dynamic_cast<kit::ProgressBar*>(&c->AsWidget())) fn(*bar);
  }
}

void TuClientApp::PrintEx(const TUpdateItem&, std::string_view Message) { Print(mtNormal, Message); }

void TuClientApp::DoFileBegin() {
  ForEachProgressBar("TuCurProgressBar", [](kit::ProgressBar& bar) {
    bar.SetMin(0);
    bar.SetMax(100);
    bar.SetPosition(0);
  });
}

void TuClientApp::DoFileEnd() {
  // A finished file fills the current bar and adds one to the overall bar.
  ForEachProgressBar("TuCurProgressBar", [](kit::ProgressBar& bar) { bar.SetPosition(bar.max()); });
  ForEachProgressBar("TuAllProgressBar", [](kit::ProgressBar& bar) { bar.SetPosition(bar.position() + 1); });
}

void TuClientApp::DoProgress(const TUpdateItem&, std::int32_t Total, std::int32_t Position) {
  ForEachProgressBar("TuCurProgressBar", [&](kit::ProgressBar& bar) {
    bar.SetMin(0);
    // The current bar is rescaled to the reported total on every report, so a total of 0 leaves it
    // a range of 0 to 0.
    bar.SetMax(Total);
    bar.SetPosition(Position);
  });
}

void TuClientApp::DoBeginUpdateItem(const TUpdateItem&, std::int32_t AllSize) {
  ForEachProgressBar("TuCurProgressBar", [&](kit::ProgressBar& bar) {
    bar.SetMin(0);
    // Only the range changes here; DoProgress sets the position.
    bar.SetMax(AllSize);
  });
}

void TuClientApp::DoEndUpdateItem(const TUpdateItem&, std::int32_t) {
  // Each finished item adds one to the overall bar, whose maximum DoBeginUpdateClass set to the
  // item count.
  ForEachProgressBar("TuAllProgressBar", [](kit::ProgressBar& bar) { bar.SetPosition(bar.position() + 1); });
}

void TuClientApp::DoBeginUpdateClass(std::int32_t Count) {
  ForEachProgressBar("TuAllProgressBar", [&](kit::ProgressBar& bar) {
    bar.SetMin(0);
    bar.SetMax(Count);
    bar.SetPosition(0);
  });
}

void TuClientApp::ShowErrorBox(std::string_view Caption, std::string_view Text) {
  FLinks.Dialogs.ShowMessageBox(Caption, Text, miError);
}

void TuClientApp::MinimizeLauncher() {
  if (FMainForm != nullptr) FMainForm->Minimize();
}

void TuClientApp::HideMainWindow() {
  // While a backdrop is set, showing and hiding go only through it, and the main form is not
  // touched directly.
  if (FBackdrop != nullptr) {
    FBackdrop->Hide();
  } else if (FMainForm != nullptr) {
    FMainForm->Hide();
  }
}

void TuClientApp::ShowMainWindow() {
  if (FBackdrop != nullptr) {
    FBackdrop->Show();
  } else if (FMainForm != nullptr) {
    FMainForm->Show();
  }
}

}  // namespace brevlin
