// Everything the launcher keeps for the whole process, in one place. Each level has its
// part:
//
//   level 0  platform::State()      the instance window, the HTTP wait pump
//   level 1  ImageLibs()            the image-library registries, error hook, byte count
//            kit::FontLibrary       the loaded font faces (builds with the UI)
//            StartLogging()         the logger thread and its default logger
//   level 2  Launcher               game folder, selected server, game settings, clients
//   level 3  Skin                   AppIntf, TrueColorDisplay
//   level 4  App                    the request to end the launcher
//
// The parts of levels 0 and 1 belong to their level and are reached through its one
// accessor, because the code that uses them is handed nothing (a library registers
// itself when it is made; text is drawn by free functions). The parts of levels 2 to 4
// live here: start-up hands each module a reference to what it reads or writes.
#pragma once

#include <atomic>

#include "state/launcher_state.h"
#include "ui/skin/skin_state.h"

namespace brevlin {

struct AppState {
  // A request to end the launcher, made by code that has no window to close (for example
  // a configuration that cannot be read). The message loop checks it before it starts
  // and after every turn.
  std::atomic<bool> TerminateRequested{false};
};

class ProcessState {
 public:
  LauncherState Launcher;
  SkinState Skin;
  AppState App;

  // Puts every level back to a fresh process's values in one step: stops the logger
  // thread, forgets the registries' settings and the fonts, the window and the wait
  // pump. Only while no other thread of the launcher runs (tests call it between tests).
  void Reset();
};

// The process state, created on first use.
ProcessState& Process();

}  // namespace brevlin
