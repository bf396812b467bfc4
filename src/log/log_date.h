// Calendar dates in log file names ("YYYY-MM-DD") and the age rule of old log files.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace brevlin {

using TLogDate = std::chrono::year_month_day;

TLogDate DateOf(const platform::LocalDateTime& moment);

// "YYYY-MM-DD": four-digit year, two-digit month and day.
std::string FormatLogDate(TLogDate date);

// Reads "YYYY-MM-DD" (exactly ten characters, digits where digits belong) naming a real
// calendar date after 1899-12-30, the zero of the date arithmetic the file names were
// designed for; anything else gives no date.
std::optional<TLogDate> ParseLogDate(std::string_view text);

// Whole days between `now` and midnight at the start of `date`, either direction, the
// fraction cut off: at noon, a date 8 days back is 8 days away, one 8 days ahead 7.
std::int64_t WholeDaysBetween(const platform::LocalDateTime& now, TLogDate date);

}  // namespace brevlin
