// The local calendar date and time of day (the user's time zone), as the log files'
// names and line prefixes show it.
#pragma once

namespace brevlin::platform {

struct LocalDateTime {
  int Year = 0;    // four digits, e.g. 2024
  int Month = 0;   // 1..12
  int Day = 0;     // 1..31
  int Hour = 0;    // 0..23
  int Minute = 0;  // 0..59
  int Second = 0;  // 0..59 (a leap second is reported as 59)
};

// The current local date and time, whole seconds.
LocalDateTime LocalNow();

}  // namespace brevlin::platform
