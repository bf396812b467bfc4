// The platform services behave the same on every OS: these tests run natively and, in the
// Windows cross build, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file_share.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace brevlin::platform {
namespace {

namespace fs = std::filesystem;

TEST(CodePage, ConvertsBothWays) {
  struct Case {
    const char* utf8;
    const char* gbk;
  };
  for (Case c : {Case{"", ""},
                 {"plain ASCII 123", "plain ASCII 123"},
                 {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // 中文
                 {"\xE2\x82\xAC", "\x80"},                          // € is the single byte 0x80
                 {"\xC3\xA9", "\xA8\xA6"},                          // é (pinyin)
                 {"a\xE4\xB8\x80z", "a\xD2\xBBz"}}) {               // 一 between ASCII
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(AnsiToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(CodePage, UnmappableAndDamagedTextsAreReplacedNotCut) {
  // UTF-8 → 936: a character the code page lacks, or a broken sequence, is one "?".
  EXPECT_EQ(Utf8ToAnsi("a\xED\x95\x9Cz"), "a?z");  // 한 (Hangul syllable)
  EXPECT_EQ(Utf8ToAnsi("a\xFFz"), "a?z");
  // 936 → UTF-8: a byte that starts no valid character is U+FFFD; the rest survives.
  EXPECT_EQ(AnsiToUtf8("a\xFFz"), "a\uFFFDz");
  EXPECT_EQ(AnsiToUtf8("\xD6\xD0\xD6"), "\u4E2D\uFFFD");  // cut after a lead byte
}

TEST(CodePage, ExactConversionsRefuseWhatTheyWouldReplace) {
  struct Case {
    const char* text;
    std::optional<std::string> converted;
  };
  for (Case c : {Case{"", ""},
                 {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // 中文
                 {"\xE2\x82\xAC", "\x80"},
                 {"a\xED\x95\x9Cz", std::nullopt},    // 한: no code page 936 form
                 {"\xF0\x9F\x98\x80", std::nullopt},  // an emoji
                 {"a\xFFz", std::nullopt},            // not UTF-8
                 {"a?z", "a?z"}}) {                   // a real "?" stays
    EXPECT_EQ(Utf8ToAnsiExact(c.text), c.converted) << c.text;
  }
  for (Case c : {Case{"", ""},
                 {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"a\xFFz", std::nullopt},
                 {"\xD6\xD0\xD6", std::nullopt}}) {  // cut after a lead byte
    EXPECT_EQ(AnsiToUtf8Exact(c.text), c.converted) << c.text;
  }
}

TEST(Clock, TicksAdvanceInMillisecondsAndAgesSurviveTheWrap) {
  std::uint32_t start = TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::uint32_t age = TicksSince(start, TickCount());
  EXPECT_GE(age, 15u);  // coarse timers (Windows: 10-16 ms steps) may round down
  EXPECT_LT(age, 10000u);
  EXPECT_EQ(TicksSince(0xFFFFFFF0u, 0x10u), 0x20u);
}

// What the program hands every module that reads time: the tick count above, waits that
// last as long as they ask for, and the local time.
TEST(Clock, TheSystemClockReadsTheOperatingSystem) {
  const IClock& clock = SystemClock();
  const std::uint32_t before = TickCount();
  EXPECT_LT(TicksSince(before, clock.Ticks()), 1000u);
  EXPECT_EQ(clock.RealSpan(1234), std::chrono::milliseconds(1234));
  const auto date = [](const LocalDateTime& t) { return t.Year * 10000 + t.Month * 100 + t.Day; };
  const int osBefore = date(LocalNow());
  const int read = date(clock.LocalNow());
  const int osAfter = date(LocalNow());
  EXPECT_TRUE(read == osBefore || read == osAfter) << read;  // the test may run across midnight
}

TEST(Paths, TempFolderAndUniqueTempFiles) {
  fs::path folder = TempFolder();
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  fs::path a = UniqueTempFile("brevlin-platform-test-");
  fs::path b = UniqueTempFile("brevlin-platform-test-");
  EXPECT_NE(a, b);
  for (const fs::path& f : {a, b}) {
    EXPECT_TRUE(fs::is_regular_file(f)) << f;
    EXPECT_EQ(fs::file_size(f), 0u);
    // Compared as text: MinGW's fs::equivalent cannot open folders.
    EXPECT_EQ((f.parent_path() / "").lexically_normal(), (folder / "").lexically_normal());
    EXPECT_EQ(f.filename().string().rfind("brevlin-platform-test-", 0), 0u) << "keeps the whole prefix: " << f;
    fs::remove(f);
  }
}

TEST(Paths, UniqueTempFilesWithASuffix) {
  fs::path a = UniqueTempFile("tmp", ".dat");
  fs::path b = UniqueTempFile("tmp", ".dat");
  EXPECT_NE(a, b);
  for (const fs::path& f : {a, b}) {
    EXPECT_TRUE(fs::is_regular_file(f)) << f;
    EXPECT_EQ(f.extension(), ".dat");
    EXPECT_EQ(f.filename().string().size(), 3u + 6u + 4u) << f;  // prefix, unique part, suffix
    fs::remove(f);
  }
}

TEST(Paths, ExecutableIsThisTestProgram) {
  fs::path exe = ExecutablePath();
  EXPECT_TRUE(exe.is_absolute()) << exe;
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
  EXPECT_EQ(exe.stem().string(), "test_platform");
  EXPECT_EQ(ExecutableFolder(), exe.parent_path());
}

TEST(Paths, InstanceNumberIsTheProcessUntilAWindowIsRegistered) {
  std::uint64_t process = InstanceNumber();
  EXPECT_NE(process, 0u);
  EXPECT_EQ(InstanceNumber(), process) << "stable within a run";
  SetInstanceWindow(0x12340);
#ifdef _WIN32
  EXPECT_EQ(InstanceNumber(), 0x12340u) << "Windows names an instance by its window";
#else
  EXPECT_EQ(InstanceNumber(), process) << "Linux names an instance by its process";
#endif
  SetInstanceWindow(0);
  EXPECT_EQ(InstanceNumber(), process);
}

// The C library's conversion of one instant to the local calendar: the reference.
std::tm CLocalTime(std::time_t instant) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &instant);
#else
  localtime_r(&instant, &parts);
#endif
  return parts;
}

#ifndef _WIN32
// Sets TZ for the test and puts the old value back (Windows asks the system instead).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};
#endif

TEST(LocalTime, IsTheCLibrarysLocalConversionOfTheSameInstant) {
#ifndef _WIN32
  // Five hours and 45 minutes east of UTC: a conversion that ignores the zone, or keeps
  // whole hours of it only, cannot agree by chance.
  ScopedTimeZone zone("BRV-05:45");
#endif
  for (int attempt = 0;; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const LocalDateTime t = LocalNow();
    const std::time_t after = std::time(nullptr);
    if (before != after) {
      ASSERT_LT(attempt, 10) << "the clock keeps turning over during one call";
      continue;  // a second boundary fell inside the call: take it again
    }
    const std::tm c = CLocalTime(before);
#ifndef _WIN32
    std::tm utc{};
    gmtime_r(&before, &utc);
    ASSERT_NE(c.tm_min, utc.tm_min) << "the test zone is not in force";
#endif
    EXPECT_EQ(t.Year, c.tm_year + 1900);
    EXPECT_EQ(t.Month, c.tm_mon + 1);
    EXPECT_EQ(t.Day, c.tm_mday);
    EXPECT_EQ(t.Hour, c.tm_hour);
    EXPECT_EQ(t.Minute, c.tm_min);
    EXPECT_EQ(t.Second, std::min(c.tm_sec, 59));
    break;
  }
}

TEST(SingleWriterFile, OneWriterAtATimeReadersWelcomeHeaderOnce) {
  brevlin::testing::TempDir dir;
  fs::path file = dir / "a.log";
  const std::string bom = "\xFF\xFE";
  {
    SingleWriterFile first;
    ASSERT_TRUE(first.Open(file, bom));
    ASSERT_TRUE(first.Write("ab", 2));
    SingleWriterFile second;
    EXPECT_FALSE(second.Open(file, bom)) << "a held file refuses a second writer";
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(second.Write("x", 1));
    EXPECT_EQ(brevlin::testing::ReadFile(file), bom + "ab") << "readable while held";

    SingleWriterFile moved = std::move(first);
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from state is part of the contract
    EXPECT_FALSE(second.Open(file, bom)) << "the moved handle still holds the file";
    EXPECT_TRUE(moved.Write("cd", 2));
  }
  SingleWriterFile again;
  ASSERT_TRUE(again.Open(file, bom)) << "closing lets the next writer in";
  ASSERT_TRUE(again.Write("ef", 2));
  again.Close();
  EXPECT_EQ(brevlin::testing::ReadFile(file), bom + "abcdef") << "appended, header only when empty";
  EXPECT_FALSE(again.Open(dir / "missing-folder" / "b.log")) << "the folder must exist";
  EXPECT_FALSE(again.IsOpen());
}

TEST(SingleWriterFile, AnExistingEmptyFileGetsTheHeader) {
  brevlin::testing::TempDir dir;
  const fs::path empty = dir.Write("empty.log", "");
  SingleWriterFile file;
  ASSERT_TRUE(file.Open(empty, "HDR"));
  ASSERT_TRUE(file.Write("x", 1));
  file.Close();
  EXPECT_EQ(brevlin::testing::ReadFile(empty), "HDRx");
}

}  // namespace
}  // namespace brevlin::platform
