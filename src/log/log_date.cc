/*
 * Converts between local date-times, chrono calendar dates and the "YYYY-MM-DD" text of log file
 * names, and measures a file date's distance from now in whole days.
 */
#include "log/log_date.h"

#include <cstdio>

namespace brevlin {

using namespace std::chrono;

TLogDate DateOf(const platform::LocalDateTime& moment) {
  return year{moment.Year} / month{static_cast<unsigned>(moment.Month)} / day{static_cast<unsigned>(moment.Day)};
}

std::string FormatLogDate(TLogDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

namespace {

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<TLogDate> ParseLogDate(std::string_view text) {
  // Only the length and the two dashes are checked here; Digits rejects every other non-digit, so
  // a sign or space in a field gives no date.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto y = Digits(text.substr(0, 4));
  auto m = Digits(text.substr(5, 2));
  auto d = Digits(text.substr(8, 2));
  if (!y || !m || !d) return std::nullopt;
  TLogDate date = year{*y} / month{static_cast<unsigned>(*m)} / day{static_cast<unsigned>(*d)};
  // ok() rejects impossible days such as 2023-02-30; dates up to and including 1899-12-30 are
  // refused too.
  if (!date.ok() || sys_days{date} <= sys_days{year{1899} / December / 30}) return std::nullopt;
  return date;
}

std::int64_t WholeDaysBetween(const platform::LocalDateTime& now, TLogDate date) {
  const std::int64_t seconds_now =
      sys_seconds{sys_days{DateOf(now)}}.time_since_epoch().count() + now.Hour * 3600 + now.Minute * 60 + now.Second;
  const std::int64_t seconds_then = sys_seconds{sys_days{date}}.time_since_epoch().count();
  // The absolute difference in seconds, floored by the division: noon eight days after the date is
  // 8*86400+43200 seconds, which gives 8.
  const std::int64_t span = seconds_now > seconds_then ? seconds_now - seconds_then : seconds_then - seconds_now;
  return span / 86400;
}

}  // namespace brevlin
