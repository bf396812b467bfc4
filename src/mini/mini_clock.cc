/*
 * Computes the doubling retry delay and keeps the list of wake-up subscribers. The system clock
 * reads the platform tick count.
 */
#include "mini/mini_clock.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace brevlin {

std::uint32_t RetryDelay(const TMiniTiming& Timing, std::uint16_t FailCount) {
  std::uint64_t delay = Timing.FirstRetryDelayMs;
  // With FirstRetryDelayMs 500 and FailCount 3, the delay doubles twice to 2000. Doubling stops
  // once it reaches the cap.
  for (std::uint16_t n = 1; n < FailCount && delay < Timing.MaxRetryDelayMs; ++n) delay *= 2;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(delay, Timing.MaxRetryDelayMs));
}

int TMiniClock::Subscribe(std::function<void()> Wake) {
  std::lock_guard lock(FLock);
  FSubscribers.emplace(FNextId, std::move(Wake));
  return FNextId++;
}

void TMiniClock::Unsubscribe(int Id) {
  std::lock_guard lock(FLock);
  FSubscribers.erase(Id);
}

void TMiniClock::WakeSubscribers() {
  std::lock_guard lock(FLock);
  // Wakes run under FLock, so a wake callback must not subscribe or unsubscribe on the same clock.
  for (auto& [id, wake] : FSubscribers) wake();
}

std::uint32_t TSystemMiniClock::Now() const { return platform::TickCount(); }

}  // namespace brevlin
