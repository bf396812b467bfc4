// The tests' clock: it moves only when the test moves it, so ten-second rules run in
// milliseconds, and the test may move it while the threads under test read it and wait
// on it (each move wakes them). The tick count starts wherever the test likes, just
// before the wrap too; the local time is set on its own, as a user sets the date.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/clock.h"

namespace brevlin::testing {

class ManualClock : public platform::IClock {
 public:
  explicit ManualClock(std::uint32_t start = 1000) : ticks_(start) {}

  std::uint32_t Ticks() const override;
  platform::LocalDateTime LocalNow() const override;
  std::chrono::milliseconds RealSpan(std::uint32_t) const override { return std::chrono::hours(1); }
  int Watch(std::function<void()> wake) const override;
  void Unwatch(int id) const override;

  void Advance(std::uint32_t ms);
  void Set(std::uint32_t ticks);
  void SetLocal(const platform::LocalDateTime& local);
  // Runs on the reading thread before each tick read, for a test that moves the clock at
  // the moment the code under test looks at it. Set it before the threads start.
  void BeforeEachRead(std::function<void()> hook) { before_read_ = std::move(hook); }

 private:
  void WakeWatchers() const;

  std::function<void()> before_read_;
  mutable std::mutex time_lock_;
  std::uint32_t ticks_;
  platform::LocalDateTime local_{2024, 1, 1, 12, 0, 0};
  mutable std::mutex watch_lock_;  // held while a wake runs, so Unwatch waits for it
  mutable std::map<int, std::function<void()>> watchers_;
  mutable int next_id_ = 1;
};

}  // namespace brevlin::testing
