#include "platform/http_wait.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/platform_state.h"

namespace brevlin::platform::http_wait {
namespace {

thread_local bool t_inside_pump = false;

}  // namespace

bool PumpOnce() {
  std::function<void()> pump;
  {
    HttpWaitPump& p = State().WaitPump;
    std::lock_guard lock(p.Lock);
    if (!p.Pump || p.Thread != std::this_thread::get_id()) return false;
    pump = p.Pump;
  }
  if (t_inside_pump) return true;
  t_inside_pump = true;
  struct Reset {
    ~Reset() { t_inside_pump = false; }
  } reset;
  pump();
  return true;
}

std::chrono::milliseconds PollInterval(const HttpOptions& options, bool pumping) {
  // Pumping keeps the user interface fluid; otherwise wake often enough to notice a
  // short silence timeout or the abort flag in time.
  if (pumping) return std::chrono::milliseconds(10);
  auto quarter = options.SilenceTimeout / 4;
  return std::clamp(quarter, std::chrono::milliseconds(1), std::chrono::milliseconds(100));
}

bool Aborted(const HttpOptions& options) { return options.Abort != nullptr && options.Abort->load(); }

}  // namespace brevlin::platform::http_wait
