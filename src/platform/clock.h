// Time as the program reads it: the 32-bit millisecond tick count that every timing rule
// is written in, and the local date and time that people see (log files). Every module
// that reads time is handed an IClock: the program hands SystemClock(), tests a clock
// that moves only when they move it. Ages are differences taken modulo 2^32, so callers
// subtract with uint32_t arithmetic and never compare two ticks directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/local_time.h"

namespace brevlin::platform {

// Milliseconds since an arbitrary start, wrapping every 49.7 days.
std::uint32_t TickCount();

// Milliseconds from `since` to `now`, correct across one wrap of the counter.
constexpr std::uint32_t TicksSince(std::uint32_t since, std::uint32_t now) { return now - since; }

// The same for a stamp that another thread may have taken after `now` was read: such a
// stamp is no age at all, where TicksSince would make it nearly 2^32 ms old. Ages from
// 2^31 ms (24.8 days) on read as 0, so this serves only short ages such as lock times.
constexpr std::uint32_t AgeSince(std::uint32_t since, std::uint32_t now) {
  const std::uint32_t age = now - since;
  return age > 0x7FFFFFFFu ? 0 : age;
}

class IClock {
 public:
  virtual ~IClock() = default;

  // The millisecond tick count.
  virtual std::uint32_t Ticks() const = 0;
  // The local date and time.
  virtual LocalDateTime LocalNow() const = 0;

  // For threads that wait for a tick to come: how long they may block in real time so
  // that `ticks` of this clock pass. A clock that moves only when told answers a long
  // span and wakes its watchers whenever it moves.
  virtual std::chrono::milliseconds RealSpan(std::uint32_t ticks) const = 0;
  // `wake` runs on the thread that moves the clock, each time it moves. Returns a number
  // for Unwatch, which waits for a wake in progress, so the watcher may go away after it.
  virtual int Watch(std::function<void()> wake) const = 0;
  virtual void Unwatch(int id) const = 0;
};

// The operating system's clock (TickCount, LocalNow); it never jumps, so it keeps no
// watchers. One for the process, alive until it ends.
const IClock& SystemClock();

}  // namespace brevlin::platform
