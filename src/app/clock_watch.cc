/*
 * Watches for a tick counter running faster than the wall clock. Each Sample adds the tick and
 * wall steps since the last reading into a window. Once the window holds kWindowSeconds of wall
 * time, it counts as sped if its ticks reach kSpeedUpRate times its wall time. After
 * kSpedWindowsInRow sped windows in a row, the handler gets kClockSpeedUpIdent, once per run of
 * sped windows.
 */
#include "app/clock_watch.h"

#include <chrono>
#include <utility>

namespace brevlin::app {

// The local date and time are counted as if they were UTC, so the result only serves for
// differences between readings.
std::int64_t WallMilliseconds(const platform::LocalDateTime& local) {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{local.Year}, month{static_cast<unsigned>(local.Month)},
                                      std::chrono::day{static_cast<unsigned>(local.Day)}};
  const auto seconds =
      day.time_since_epoch() + hours{local.Hour} + minutes{local.Minute} + std::chrono::seconds{local.Second};
  return duration_cast<milliseconds>(seconds).count();
}

ClockWatch::ClockWatch(const platform::IClock& clock, Handler on_event)
    : clock_(clock), on_event_(std::move(on_event)) {}

void ClockWatch::SetEnabled(bool enabled) {
  // Turning the watch on restarts measuring from now; enabling it again while on leaves the
  // running window alone.
  if (enabled && !enabled_) {
    StartWindow(Read());
    sped_in_row_ = 0;
    raised_ = false;
  }
  enabled_ = enabled;
}

ClockWatch::Reading ClockWatch::Read() const { return {clock_.Ticks(), WallMilliseconds(clock_.LocalNow())}; }

void ClockWatch::StartWindow(const Reading& now) {
  last_ = now;
  window_ticks_ = 0;
  window_wall_ms_ = 0;
}

void ClockWatch::Sample() {
  if (!enabled_) {
    return;
  }
  const Reading now = Read();
  const std::uint32_t tick_step = platform::TicksSince(last_.ticks, now.ticks);
  const std::int64_t wall_step = now.wall_ms - last_.wall_ms;
  // A tick count that went back (a wrap more than half-way round reads so) is no span.
  const bool ticks_back = tick_step > 0x7FFFFFFFu;
  // Wall time running ahead of the ticks by more than kJumpSlackMs, or going back, counts as a
  // clock change. The window restarts and the streak is cleared, but an event already raised stays
  // raised.
  const bool wall_jumped = wall_step < 0 || wall_step > static_cast<std::int64_t>(tick_step) + kJumpSlackMs;
  if (ticks_back || wall_jumped) {
    StartWindow(now);
    sped_in_row_ = 0;
    return;
  }
  last_ = now;
  window_ticks_ += tick_step;
  window_wall_ms_ += wall_step;
  if (window_wall_ms_ >= kWindowSeconds * 1000) {
    CloseWindow(window_ticks_, window_wall_ms_);
    window_ticks_ = 0;
    window_wall_ms_ = 0;
  }
}

void ClockWatch::CloseWindow(std::int64_t tick_ms, std::int64_t wall_ms) {
  const bool sped = static_cast<double>(tick_ms) >= kSpeedUpRate * static_cast<double>(wall_ms);
  if (!sped) {
    sped_in_row_ = 0;
    raised_ = false;
    return;
  }
  // Only the sped window that completes the run fires the handler. Later sped windows send nothing
  // until a normal one resets raised_.
  if (++sped_in_row_ >= kSpedWindowsInRow && !raised_) {
    raised_ = true;
    if (on_event_) {
      on_event_(kClockSpeedUpIdent);
    }
  }
}

}  // namespace brevlin::app
