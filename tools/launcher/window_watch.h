// Hooks that tell the state log what the player sees: windows showing and hiding (the
// handlers a window had keep running first) and the gate switching the account buttons.
#pragma once

#include <functional>
#include <string>

#include "gate/gate_host.h"
#include "state_log.h"
#include "ui/kit/window.h"

namespace brevlin {

// Writes "window <role> shown/hidden"; after a show, `AfterShown` adds what lies inside.
void WatchWindow(kit::Window& W, std::string Role, StateLog& Log, std::function<void()> AfterShown = {});
// A dialog: its fields follow its "shown" line.
void WatchDialog(kit::Window& W, std::string Role, StateLog& Log);

// The gate's host with the button switch written down; everything else goes through.
class LoggedGateHost : public IGateHost {
 public:
  LoggedGateHost(IGateHost& Inner, StateLog* Log) : FInner(Inner), FLog(Log) {}
  void Print(TMessageType MessageType, std::string_view Message) override { FInner.Print(MessageType, Message); }
  void SetButtonsEnabled(bool Enabled) override {
    FInner.SetButtonsEnabled(Enabled);
    if (FLog != nullptr) FLog->Buttons(Enabled);
  }
  bool CheckVer() const override { return FInner.CheckVer(); }
  void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) override {
    FInner.ShowMessageBox(Caption, Text, Icon);
  }

 private:
  IGateHost& FInner;
  StateLog* FLog;
};

}  // namespace brevlin
