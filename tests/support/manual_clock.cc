/*
 * Provides a test clock whose tick count and local time change only through Advance, Set and
 * SetLocal. Reads and writes of the time hold time_lock_. Each setter releases that lock before
 * calling the watchers under watch_lock_, so a watcher may read the clock from inside its wake.
 */
#include "support/manual_clock.h"

namespace brevlin::testing {

std::uint32_t ManualClock::Ticks() const {
  // The hook runs before the lock is taken, so it can itself call Advance or Set.
  if (before_read_) before_read_();
  std::lock_guard lock(time_lock_);
  return ticks_;
}

platform::LocalDateTime ManualClock::LocalNow() const {
  std::lock_guard lock(time_lock_);
  return local_;
}

int ManualClock::Watch(std::function<void()> wake) const {
  std::lock_guard lock(watch_lock_);
  watchers_.emplace(next_id_, std::move(wake));
  // Ids start at 1 and only grow, so an id is never handed out twice.
  return next_id_++;
}

void ManualClock::Unwatch(int id) const {
  std::lock_guard lock(watch_lock_);
  watchers_.erase(id);
}

void ManualClock::Advance(std::uint32_t ms) {
  {
    std::lock_guard lock(time_lock_);
    // Unsigned arithmetic wraps modulo 2^32, which lets a test start just below the wrap.
    ticks_ += ms;
  }
  WakeWatchers();
}

void ManualClock::Set(std::uint32_t ticks) {
  {
    std::lock_guard lock(time_lock_);
    ticks_ = ticks;
  }
  WakeWatchers();
}

void ManualClock::SetLocal(const platform::LocalDateTime& local) {
  {
    std::lock_guard lock(time_lock_);
    local_ = local;
  }
  WakeWatchers();
}

void ManualClock::WakeWatchers() const {
  std::lock_guard lock(watch_lock_);
  for (auto& [id, wake] : watchers_) wake();
}

}  // namespace brevlin::testing
