// Whether the application as a whole holds the input focus, told from the focus events of
// its windows. The window systems report focus per window: a switch between two of our
// own windows arrives as a loss on the first and a gain on the second, and only focus
// that comes from another program (or from nowhere) activates the application. So a loss
// counts only once every queued event has been handled and still none of our windows
// holds the focus: the two halves of one switch are queued together. Without that, the
// activation handler, which raises several windows and so moves the focus among them,
// would set itself off again with every raise. Where the system names the window that
// takes the focus with the loss, the loss of a switch counts for nothing even when its
// gain comes later (a host that queues from a thread of its own may deliver the two
// halves in separate batches).
#pragma once

#include <cstdint>
#include <set>

namespace brevlin::kit {

class ApplicationActivation {
 public:
  // True when this gain makes the application active.
  bool FocusGained(std::uint32_t window);
  // `stays_in_app`: the focus goes to another window of ours.
  void FocusLost(std::uint32_t window, bool stays_in_app = false);
  // A destroyed window takes its focus with it; not every system reports the loss.
  void WindowGone(std::uint32_t window) { focused_.erase(window); }
  // Every queued event has been handled.
  void QueueDrained();
  bool active() const { return active_; }

 private:
  std::set<std::uint32_t> focused_;
  bool active_ = false;
  bool switching_ = false;  // a loss said the focus stays with us; its gain is due
};

}  // namespace brevlin::kit
