/*
 * Backs SystemClock with one process-wide OsClock over the operating system's ticks and local
 * time.
 */
#include "platform/clock.h"

namespace brevlin::platform {
namespace {

class OsClock final : public IClock {
 public:
  std::uint32_t Ticks() const override { return TickCount(); }
  LocalDateTime LocalNow() const override { return platform::LocalNow(); }
  // One tick is one real millisecond.
  std::chrono::milliseconds RealSpan(std::uint32_t ticks) const override { return std::chrono::milliseconds(ticks); }
  // This clock never jumps, so wake is never stored or called.
  int Watch(std::function<void()>) const override { return 0; }
  void Unwatch(int) const override {}
};

}  // namespace

const IClock& SystemClock() {
  static const OsClock clock;
  return clock;
}

}  // namespace brevlin::platform
