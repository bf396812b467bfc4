#include "app/clock_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "support/manual_clock.h"

namespace brevlin::app {
namespace {

// One stretch of the story: wall time passes at `rate` ticks per wall millisecond with a
// sample every `sample_ms` of wall time; or (rate 0) the wall clock alone steps by
// `wall_ms`, as time synchronisation or a daylight-saving change sets it.
struct Stretch {
  std::int64_t wall_ms;
  double rate;
  std::int64_t sample_ms = 1000;
};

Stretch Jump(std::int64_t wall_ms) { return {wall_ms, 0.0, 0}; }

struct Story {
  std::string name;
  std::vector<Stretch> stretches;
  std::vector<int> raised_in;  // the stretches during which the event comes
  std::uint32_t start_ticks = 1000;
};

platform::LocalDateTime LocalFromWall(std::int64_t wall_ms) {
  using namespace std::chrono;
  const auto seconds = std::chrono::seconds{wall_ms / 1000};
  const auto day = floor<days>(sys_seconds{seconds});
  const year_month_day date{day};
  const hh_mm_ss time{sys_seconds{seconds} - day};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

// Plays the story on a clock the test moves; answers the stretch of each event.
std::vector<int> Play(const Story& story, bool enable = true) {
  testing::ManualClock clock(story.start_ticks);
  std::int64_t wall_ms = WallMilliseconds({2024, 3, 31, 1, 59, 30});
  double ticks = story.start_ticks;
  clock.SetLocal(LocalFromWall(wall_ms));
  int stretch = -1;
  std::vector<int> raised;
  ClockWatch watch(clock, [&](std::int32_t ident) {
    EXPECT_EQ(ident, kClockSpeedUpIdent);
    raised.push_back(stretch);
  });
  watch.SetEnabled(enable);
  for (const Stretch& s : story.stretches) {
    ++stretch;
    if (s.rate == 0.0) {
      wall_ms += s.wall_ms;
      clock.SetLocal(LocalFromWall(wall_ms));
      continue;
    }
    for (std::int64_t passed = 0; passed < s.wall_ms; passed += s.sample_ms) {
      const double before = ticks;
      ticks += s.rate * static_cast<double>(s.sample_ms);
      clock.Advance(static_cast<std::uint32_t>(std::llround(ticks) - std::llround(before)));
      wall_ms += s.sample_ms;
      clock.SetLocal(LocalFromWall(wall_ms));
      watch.Sample();
    }
  }
  return raised;
}

TEST(ClockWatch, RaisesOnASustainedSpeedUpOnly) {
  const std::vector<Story> stories = {
      {"steady", {{600'000, 1.0}}, {}},
      {"steady, sparse and uneven samples", {{600'000, 1.0, 3700}}, {}},
      {"steady, samples many times a second", {{60'000, 1.0, 130}}, {}},
      {"a little fast, below the threshold", {{600'000, 1.1}}, {}},
      {"slowed down", {{600'000, 0.5}}, {}},
      {"twice as fast in the middle", {{60'000, 1.0}, {60'000, 2.0}, {60'000, 1.0}}, {1}},
      {"fast from the start", {{60'000, 1.5}}, {0}},
      {"five times as fast, sampled often", {{30'000, 1.0}, {30'000, 5.0, 200}}, {1}},
      {"sparse samples, three times as fast", {{60'000, 3.0, 7000}}, {0}},
      {"once per speed-up", {{60'000, 2.0}, {60'000, 1.0}, {60'000, 3.0}}, {0, 2}},
      {"speed-up across the tick wrap", {{60'000, 1.0}, {60'000, 2.0}}, {1}, 0xFFFFFFFFu - 70'000},
      {"steady across the tick wrap", {{120'000, 1.0}}, {}, 0xFFFFFFFFu - 50'000},
  };
  for (const Story& story : stories) {
    EXPECT_EQ(Play(story), story.raised_in) << story.name;
  }
}

TEST(ClockWatch, WallClockJumpsDoNotCount) {
  const std::vector<Story> stories = {
      {"time sync steps back", {{60'000, 1.0}, Jump(-5'000), {60'000, 1.0}}, {}},
      // Between sparse samples a step back looks like fast ticks, but in one window only.
      {"step back smaller than a sample's span", {{60'000, 1.0, 10'000}, Jump(-4'000), {60'000, 1.0, 10'000}}, {}},
      {"step back in each of two distant windows",
       {{60'000, 1.0, 10'000}, Jump(-4'000), {60'000, 1.0, 10'000}, Jump(-4'000), {60'000, 1.0, 10'000}},
       {}},
      {"daylight saving forward", {{60'000, 1.0}, Jump(3'600'000), {60'000, 1.0}}, {}},
      {"daylight saving back", {{60'000, 1.0}, Jump(-3'600'000), {60'000, 1.0}}, {}},
      {"machine slept two hours", {{60'000, 1.0}, Jump(7'200'000), {60'000, 1.0}}, {}},
      {"time set a day back", {{60'000, 1.0}, Jump(-86'400'000), {60'000, 1.0}}, {}},
      // A jump clears the row but cannot hide a speed-up that goes on.
      {"speed-up goes on over a step back", {{15'000, 2.0}, Jump(-2'000), {60'000, 2.0}}, {2}},
      // Nor does a clock set back an hour leave the watch blind for that hour.
      {"speed-up right after daylight saving back", {{60'000, 1.0}, Jump(-3'600'000), {60'000, 2.0}}, {2}},
      {"speed-up right after the machine slept", {{60'000, 1.0}, Jump(7'200'000), {60'000, 2.0}}, {2}},
  };
  for (const Story& story : stories) {
    EXPECT_EQ(Play(story), story.raised_in) << story.name;
  }
}

TEST(ClockWatch, WatchesOnlyWhileSwitchedOn) {
  const Story sped{"sped", {{120'000, 3.0}}, {0}};
  EXPECT_EQ(Play(sped, false), std::vector<int>{});

  // Time that passed while off (here: fast ticks) does not count once switched on.
  testing::ManualClock clock;
  clock.SetLocal({2024, 1, 1, 12, 0, 0});
  int events = 0;
  ClockWatch watch(clock, [&](std::int32_t) { ++events; });
  watch.SetEnabled(true);
  watch.SetEnabled(false);
  clock.Advance(40'000);
  clock.SetLocal({2024, 1, 1, 12, 0, 10});
  watch.Sample();
  watch.SetEnabled(true);
  for (int second = 11; second <= 59; ++second) {
    clock.Advance(1000);
    clock.SetLocal({2024, 1, 1, 12, 0, second});
    watch.Sample();
  }
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(watch.Enabled());
}

TEST(ClockWatch, WallMillisecondsAreLinearOverMonthsAndYears) {
  const std::vector<std::pair<platform::LocalDateTime, platform::LocalDateTime>> next_second = {
      {{2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},
      {{2024, 2, 29, 23, 59, 59}, {2024, 3, 1, 0, 0, 0}},
      {{2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0}},
      {{2024, 1, 1, 9, 59, 59}, {2024, 1, 1, 10, 0, 0}},
  };
  for (const auto& [before, after] : next_second) {
    EXPECT_EQ(WallMilliseconds(after) - WallMilliseconds(before), 1000) << before.Year << "-" << before.Month;
  }
  EXPECT_EQ(WallMilliseconds({1970, 1, 1, 0, 0, 0}), 0);
}

}  // namespace
}  // namespace brevlin::app
