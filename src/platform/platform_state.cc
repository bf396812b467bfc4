#include "platform/platform_state.h"

#include "platform/paths.h"

namespace brevlin::platform {

void PlatformState::Reset() {
  InstanceWindow.store(0, std::memory_order_relaxed);
  std::lock_guard lock(WaitPump.Lock);
  WaitPump.Thread = {};
  WaitPump.Pump = nullptr;
}

PlatformState& State() {
  static PlatformState state;
  return state;
}

// Both systems keep the window; only Windows names an instance by it (InstanceNumber).
void SetInstanceWindow(std::uintptr_t window) { State().InstanceWindow.store(window, std::memory_order_relaxed); }

}  // namespace brevlin::platform
