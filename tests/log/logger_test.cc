// The logger end to end: a real logger thread over a temporary folder, with a fake clock,
// a fixed instance number and flushes the test waits for instead of sleeping.
#include "log/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/utf16.h"
#include "platform/file_share.h"
#include "support/fresh_process.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempDir;

constexpr std::uint64_t kInstance = 7;
const std::u16string kBom = u"\uFEFF";

// Counts the logger thread's flushes so a test can wait for one that started after its
// last Log call.
class FlushCounter {
 public:
  void Done() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  // The flush running now may have taken its batch before the caller's last Log; the one
  // after it cannot have.
  void WaitForFreshFlush() {
    std::unique_lock lock(mutex_);
    const int target = count_ + 2;
    ASSERT_TRUE(changed_.wait_for(lock, 20s, [&] { return count_ >= target; })) << "the logger thread stopped flushing";
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

std::u16string ReadUtf16(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return text;
}

class LoggerTest : public ::testing::Test {
 protected:
  LoggerTest() { clock_.SetLocal({2024, 3, 13, 12, 0, 0}); }

  fs::path Folder() const { return dir_ / "Log"; }
  fs::path FileOf(const char* date, std::uint64_t instance = kInstance) const {
    return Folder() / (std::string(date) + "(" + std::to_string(instance) + ").log");
  }

  // Starts the logger thread on the test's folder and clock. With the long period the
  // thread only writes when it stops; the short one keeps it flushing.
  void Start(std::chrono::milliseconds period = std::chrono::hours(1)) {
    TLoggingOptions options;
    options.Folder = Folder();
    options.Instance = kInstance;
    options.Clock = &clock_;
    options.Period = period;
    options.AfterFlush = [this] { flushes_.Done(); };
    StartLogging(std::move(options));
  }

  // A logger of the test's own, on the test's clock.
  std::unique_ptr<TLogger> Logger(const char* prefix, std::uint64_t instance = kInstance) {
    return std::make_unique<TLogger>(Folder(), prefix, clock_, instance);
  }

  TempDir dir_;
  testing::ManualClock clock_;
  FlushCounter flushes_;
  testing::FreshProcess process_;
};

TEST_F(LoggerTest, LinesAreWrittenInOrderWithPrefixesWhenTheThreadFlushes) {
  clock_.SetLocal({2024, 3, 13, 9, 5, 3});
  Start();
  TLogger::AddLog("");
  TLogger::AddLog("下载失败: 404");
  TLogger::AddLog("second", llError);
  clock_.SetLocal({2024, 3, 13, 9, 5, 4});
  TLogger::AddLog("third", llDebug);
  EXPECT_FALSE(fs::exists(FileOf("2024-03-13"))) << "Log must leave the disk to the logger thread";

  const auto before = std::chrono::steady_clock::now();
  StopLogging();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30min) << "stopping must cut the hour-long wait short";

  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom +
                                                 u"[09:05:03] \r\n"
                                                 u"[09:05:03] 下载失败: 404\r\n"
                                                 u"[09:05:03](错误) second\r\n"
                                                 u"[09:05:04](调试) third\r\n");
}

TEST_F(LoggerTest, AppendsToTheDaysFileWithoutASecondByteOrderMark) {
  const std::u16string earlier = kBom + u"[08:00:00] earlier run\r\n";
  dir_.Write("Log/2024-03-13(7).log", std::string(reinterpret_cast<const char*>(earlier.data()), earlier.size() * 2));
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start();
  TLogger::AddLog("again");
  StopLogging();
  Start();  // a restart on the same day
  TLogger::AddLog("and again");
  StopLogging();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), earlier + u"[10:00:00] again\r\n[10:00:00] and again\r\n");
}

TEST_F(LoggerTest, EachInstanceWritesItsOwnFile) {
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start();
  auto other = Logger("", 8);
  TLogger::AddLog("from 7");
  other->Log("from 8");
  StopLogging();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom + u"[10:00:00] from 7\r\n");
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13", 8)), kBom + u"[10:00:00] from 8\r\n");
}

TEST_F(LoggerTest, ChangeOfDayStartsTheNewDaysFile) {
  clock_.SetLocal({2024, 12, 31, 23, 59, 58});
  Start(1ms);
  TLogger::AddLog("old year");
  flushes_.WaitForFreshFlush();
  ASSERT_EQ(ReadUtf16(FileOf("2024-12-31")), kBom + u"[23:59:58] old year\r\n");

  clock_.SetLocal({2024, 12, 31, 23, 59, 59});
  TLogger::AddLog("last second");
  clock_.SetLocal({2025, 1, 1, 0, 0, 1});
  TLogger::AddLog("new year");  // same batch as the line before
  flushes_.WaitForFreshFlush();
  TLogger::AddLog("still new year");
  StopLogging();

  EXPECT_EQ(ReadUtf16(FileOf("2024-12-31")), kBom + u"[23:59:58] old year\r\n[23:59:59] last second\r\n");
  EXPECT_EQ(ReadUtf16(FileOf("2025-01-01")), kBom + u"[00:00:01] new year\r\n[00:00:01] still new year\r\n");
}

TEST_F(LoggerTest, StartRemovesLogsMoreThanSevenDaysOld) {
  // Today is 2024-03-13, 12:00.
  struct Case {
    const char* name;
    bool kept;
  };
  const Case cases[] = {
      {"2024-03-06(7).log", true},     // 7 days back
      {"2024-03-05(7).log", false},    // 8 days back
      {"2024-03-05(123).log", false},  // another instance's file
      {"2023-11-30(7).log", false},
      {"2024-03-13(9).log", true},
      {"2024-03-21(7).log", true},   // 7.5 days ahead
      {"2024-03-22(7).log", false},  // 8.5 days ahead: a clock that was set wrong
      {"2024-03-05.txt", true},      // not a log file
      {"notes.log", true},           // no date at the start
      {"2024-02-30(7).log", true},   // not a real date
  };
  for (const auto& c : cases) dir_.Write(std::string("Log/") + c.name, "x");
  fs::create_directories(Folder() / "2024-01-01(7).log");
  Start();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(Folder() / c.name), c.kept) << c.name;
  EXPECT_TRUE(fs::is_directory(Folder() / "2024-01-01(7).log")) << "folders are left alone";
}

TEST_F(LoggerTest, LinesFromManyThreadsAreAllWrittenInTheirOrder) {
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start(1ms);
  constexpr int kThreads = 4, kLines = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) TLogger::AddLog("t" + std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  StopLogging();

  const std::u16string text = ReadUtf16(FileOf("2024-03-13"));
  ASSERT_EQ(text.substr(0, 1), kBom);
  std::vector<int> next(kThreads, 0);
  std::size_t pos = 1;
  int lines = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find(u"\r\n", pos);
    ASSERT_NE(end, std::u16string::npos);
    const std::u16string line = text.substr(pos, end - pos);
    pos = end + 2;
    const int t = line[12] - u'0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << lines;
    EXPECT_EQ(line, Utf8ToUtf16("[10:00:00] t" + std::to_string(t) + " " + std::to_string(next[t]++)));
    ++lines;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(LoggerTest, LinesAreDroppedWhileAnotherWriterHoldsTheFileThenLoggingResumes) {
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  fs::create_directories(Folder());
  platform::SingleWriterFile other;
  ASSERT_TRUE(other.Open(FileOf("2024-03-13"), "\xFF\xFE"));
  Start(1ms);
  TLogger::AddLog("dropped");
  TLogger::AddLog("dropped too");
  flushes_.WaitForFreshFlush();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom);

  other.Close();
  TLogger::AddLog("resumed");
  flushes_.WaitForFreshFlush();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom + u"[10:00:00] resumed\r\n");

  EXPECT_FALSE(other.Open(FileOf("2024-03-13"))) << "the logger keeps the file between batches";
}

TEST_F(LoggerTest, FolderThatAppearsLaterIsUsed) {
  dir_.Write("Log", "a file where the folder should be");
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start(1ms);
  TLogger::AddLog("lost");
  flushes_.WaitForFreshFlush();
  fs::remove(Folder());
  TLogger::AddLog("found");
  StopLogging();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom + u"[10:00:00] found\r\n");
}

TEST_F(LoggerTest, AddLogWithoutALoggerThreadDoesNothing) {
  TLogger::AddLog("before start");
  StopLogging();  // stopping a stopped logger is harmless
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start();
  Start();  // starting twice keeps the first thread
  TLogger::AddLog("while running");
  StopLogging();
  StopLogging();
  TLogger::AddLog("after stop");
  Start();
  StopLogging();
  EXPECT_EQ(ReadUtf16(FileOf("2024-03-13")), kBom + u"[10:00:00] while running\r\n");
}

TEST_F(LoggerTest, AddLogRacingWithStartAndStopNeverFails) {
  std::atomic<bool> done{false};
  std::atomic<long> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      while (!done.load()) {
        TLogger::AddLog("racing", llWarning);
        ++calls;
        std::this_thread::yield();  // leave the starting and stopping thread its share of the cores
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    Start(1ms);
    // Some calls land while the thread runs, then the stop hits calls in flight.
    for (const long seen = calls.load(); calls.load() < seen + 20;) std::this_thread::yield();
    StopLogging();
  }
  done = true;
  for (auto& thread : threads) thread.join();
  const std::u16string text = ReadUtf16(FileOf("2024-03-13"));
  const std::u16string line = u"[12:00:00](警告) racing\r\n";
  ASSERT_FALSE(text.empty());
  EXPECT_EQ((text.size() - 1) % line.size(), 0u) << "only whole lines";
}

TEST_F(LoggerTest, OtherLoggersFollowTheirOwnersLifetime) {
  clock_.SetLocal({2024, 3, 13, 10, 0, 0});
  Start();
  {
    auto gone = Logger("gone-");
    gone->Log("never written");
  }
  auto kept = Logger("kept-");
  kept->Log("written at stop");
  StopLogging();
  kept->Log("queued after stop");
  kept.reset();  // the stopped thread let go of it: no double free, no flush

  EXPECT_FALSE(fs::exists(Folder() / "gone-2024-03-13(7).log")) << "pending lines of a destroyed logger are discarded";
  EXPECT_EQ(ReadUtf16(Folder() / "kept-2024-03-13(7).log"), kBom + u"[10:00:00] written at stop\r\n");
}

}  // namespace
}  // namespace brevlin
