// Line formatting and the date rules of file names and clean-up.
#include <gtest/gtest.h>

#include <string>

#include "log/log_date.h"
#include "log/log_entry.h"

namespace brevlin {
namespace {

using namespace std::chrono;

// Text() holds UTF-16 code units while ByteCount counts bytes, so halving it gives the unit count:
// "[07:05:03] \r\n" is 13 units and 26 bytes.
std::u16string TextOf(const TLogEntry& entry) {
  return std::u16string(entry.Text(), static_cast<std::size_t>(entry.ByteCount) / 2);
}

TEST(LogEntry, PrefixPerLevelAndLineEnd) {
  const platform::LocalDateTime at{2024, 3, 9, 7, 5, 3};
  struct Case {
    TLogLevel level;
    const char* message;
    std::u16string line;
  };
  // A level outside the five named ones, cast here from 5, gets neither time nor tag, only the
  // line end.
  const Case cases[] = {
      {llMessage, "", u"[07:05:03] \r\n"},
      {llMessage, "连接失败: timeout", u"[07:05:03] 连接失败: timeout\r\n"},
      {llFatal, "x", u"[07:05:03](致命) x\r\n"},
      {llError, "x", u"[07:05:03](错误) x\r\n"},
      {llWarning, "x", u"[07:05:03](警告) x\r\n"},
      {llDebug, "x", u"[07:05:03](调试) x\r\n"},
      {static_cast<TLogLevel>(5), "no prefix", u"no prefix\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    TLogEntryPtr entry = TLogEntry::Make(c.message, c.level, at, true);
    EXPECT_EQ(TextOf(*entry), c.line);
    EXPECT_EQ(entry->ByteCount, static_cast<std::int32_t>(c.line.size() * 2));
    EXPECT_EQ(entry->Level, c.level);
    // QueuedDate keeps only the day of the time passed to Make.
    EXPECT_EQ(entry->QueuedDate, year{2024} / March / 9);
  }
  // Without the prefix flag, even an error line loses its time and tag.
  EXPECT_EQ(TextOf(*TLogEntry::Make("plain", llError, at, false)), u"plain\r\n") << "without the prefix flag";
  EXPECT_EQ(TextOf(*TLogEntry::Make("", llMessage, {2024, 3, 9, 23, 59, 59}, true)), u"[23:59:59] \r\n");
}

TEST(LogDate, FormatAndParse) {
  EXPECT_EQ(FormatLogDate(year{2024} / January / 5), "2024-01-05");
  EXPECT_EQ(ParseLogDate("2024-02-29"), year{2024} / February / 29);
  EXPECT_EQ(ParseLogDate("1899-12-31"), year{1899} / December / 31);
  // 1899-12-31 parses but 1899-12-30 does not, so that day is the lower bound. Impossible days,
  // single-digit fields, other separators, trailing text and a signed year are all refused.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-01-32", "2024-1-05(", "2024/01/05",
                          "20240105xx", "notes.log", "", "2024-01-0", "1899-12-30", "+024-01-05"}) {
    EXPECT_FALSE(ParseLogDate(bad).has_value()) << bad;
  }
}

// Counts whole days between the time and the start of the date in either direction, dropping the
// fraction. From noon on 1 March back to 23 February is 7.5 days across the leap day, giving 7.
TEST(LogDate, WholeDaysCountFromNowEitherWay) {
  const platform::LocalDateTime noon{2024, 3, 1, 12, 0, 0};
  EXPECT_EQ(WholeDaysBetween(noon, year{2024} / March / 1), 0);
  EXPECT_EQ(WholeDaysBetween(noon, year{2024} / February / 23), 7) << "across the leap day";
  EXPECT_EQ(WholeDaysBetween(noon, year{2024} / February / 22), 8);
  EXPECT_EQ(WholeDaysBetween(noon, year{2024} / March / 9), 7) << "ahead: 7.5 days";
  EXPECT_EQ(WholeDaysBetween(noon, year{2024} / March / 10), 8);
  // Midnight on 3 January back to 26 December is exactly 8 days, and an exact count is not lowered
  // further.
  EXPECT_EQ(WholeDaysBetween({2024, 1, 3, 0, 0, 0}, year{2023} / December / 26), 8) << "across the year";
}

}  // namespace
}  // namespace brevlin
