/*
 * Wraps a window's show and hide handlers so that each also writes a state-log line, after calling
 * the handler the window already had. A dialog also lists its fields after its shown line.
 */
#include "window_watch.h"

#include <utility>

namespace brevlin {

void WatchWindow(kit::Window& W, std::string Role, StateLog& Log, std::function<void()> AfterShown) {
  // Role is captured by value and the log by reference, so the log must outlive the window's
  // handlers.
  W.OnShow = [&Log, Role, AfterShown = std::move(AfterShown), before = std::move(W.OnShow)](kit::Window& w) {
    if (before) before(w);
    Log.WindowShown(Role, w);
    if (AfterShown) AfterShown();
  };
  W.OnHide = [&Log, Role, before = std::move(W.OnHide)](kit::Window& w) {
    if (before) before(w);
    Log.WindowHidden(Role);
  };
}

void WatchDialog(kit::Window& W, std::string Role, StateLog& Log) {
  WatchWindow(W, Role, Log, [&W, &Log, Role] { Log.Fields(Role, W); });
}

}  // namespace brevlin
