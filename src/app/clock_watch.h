// The watch on the clock's speed. Speed-hack tools make a game run faster by speeding up
// the tick count the program reads (GetTickCount, timeGetTime, the performance counter);
// they leave the calendar time alone, because the user would see the clock on the task
// bar race. So the watch compares how far the tick count moves against how far the wall
// clock (IClock::LocalNow, whole seconds) moves over the same time.
//
// The rule, applied each time Sample() runs (the application samples about once a
// second; any spacing works):
//   - Samples are summed into windows of at least kWindowSeconds of wall time. A window's
//     rate is its tick milliseconds over its wall milliseconds; whole-second wall readings
//     put it off by at most one second in ten, well below the threshold.
//   - A window is sped up when its rate is at least kSpeedUpRate (1.25).
//   - The event is raised when kSpedWindowsInRow (2) windows in a row are sped up, that is
//     after about 20 s of wall time at any speed-up, and once only per speed-up: it is
//     raised again only after a window at normal speed.
//   - Wall-clock jumps do not count: a step between two samples where the wall clock goes
//     back, or moves on more than kJumpSlackMs further than the tick count (time set
//     forward, the machine waking from sleep, a daylight-saving change), starts a new
//     window and clears the row. A step back that is smaller than the ticks between the
//     samples cannot be told from a speed-up in one window, but it fills one window only,
//     and one window never raises the event: time synchronisation steps the clock now and
//     then, a speed-up lasts.
//   - A slowed tick count gives no advantage to a player and is not reported.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace brevlin::app {

// The event ident the watch raises; the application forwards it to the game clients.
inline constexpr std::int32_t kClockSpeedUpIdent = 10030;

class ClockWatch {
 public:
  static constexpr std::int64_t kWindowSeconds = 10;
  static constexpr double kSpeedUpRate = 1.25;
  static constexpr int kSpedWindowsInRow = 2;
  static constexpr std::int64_t kJumpSlackMs = 2000;

  using Handler = std::function<void(std::int32_t ident)>;

  // Off until switched on; `on_event` runs on the thread that calls Sample().
  ClockWatch(const platform::IClock& clock, Handler on_event);

  // Switching on starts from a fresh sample, so time spent off never counts.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  void Sample();

 private:
  struct Reading {
    std::uint32_t ticks = 0;
    std::int64_t wall_ms = 0;
  };

  Reading Read() const;
  void StartWindow(const Reading& now);
  void CloseWindow(std::int64_t tick_ms, std::int64_t wall_ms);

  const platform::IClock& clock_;
  Handler on_event_;
  bool enabled_ = false;
  Reading last_;
  std::int64_t window_ticks_ = 0;
  std::int64_t window_wall_ms_ = 0;
  int sped_in_row_ = 0;
  bool raised_ = false;
};

// The local date and time as milliseconds on a linear scale (days since 1970 as if the
// local time were UTC), so that differences of two readings are spans of wall time.
std::int64_t WallMilliseconds(const platform::LocalDateTime& local);

}  // namespace brevlin::app
