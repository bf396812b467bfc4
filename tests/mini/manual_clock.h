// A micro-client clock that stands still until the test moves it.
#pragma once

#include <mutex>

#include "mini/mini_clock.h"

namespace brevlin::testing {

class TManualMiniClock : public TMiniClock {
 public:
  explicit TManualMiniClock(std::uint32_t Start = 1000) : FNow(Start) {}
  std::uint32_t Now() const override {
    std::lock_guard lock(FNowLock);
    return FNow;
  }
  std::chrono::milliseconds RealSpan(std::uint32_t) const override { return std::chrono::hours(1); }
  // Moves the time on and wakes every subscriber.
  void Advance(std::uint32_t Ticks) {
    {
      std::lock_guard lock(FNowLock);
      FNow += Ticks;
    }
    WakeSubscribers();
  }

 private:
  mutable std::mutex FNowLock;
  std::uint32_t FNow;
};

}  // namespace brevlin::testing
