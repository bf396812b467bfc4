// Dated log files written by one background thread. Any thread queues a line with
// TLogger::AddLog; the logger thread writes the queued lines every three seconds into
// <executable folder>/Log/<YYYY-MM-DD>(<instance>).log, UTF-16LE with a byte-order mark.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sync_obj.h"
#include "log/log_date.h"
#include "log/log_entry.h"
#include "log/log_level.h"
#include "platform/clock.h"
#include "platform/file_share.h"

namespace brevlin {

class TLoggerThread;

// One log: a queue that any thread appends formatted lines to, and a dated file that
// only the logger thread writes. A logger created while the logger thread runs is
// registered with it and flushed by it until the logger is destroyed or logging stops.
class TLogger {
 public:
  // Writes into folder `APath` (created with its parents when missing) files named
  // APrefixFileName + date + "(" + instance + ").log", with the system clock and this
  // process's instance number. A clock handed in must outlive the logger.
  TLogger(std::filesystem::path APath, std::string APrefixFileName);
  TLogger(std::filesystem::path APath, std::string APrefixFileName, const platform::IClock& AClock,
          std::uint64_t AInstance);
  // Unregisters; pending lines are discarded; the file is closed.
  ~TLogger();
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  // Formats AMsg (UTF-8) with the time and level prefix and queues it. Returns at once:
  // never touches the disk and throws only std::bad_alloc.
  void Log(std::string_view AMsg, TLogLevel ALevel = llMessage);

  // Queues AMsg (UTF-8) on the default logger of the running logger thread. Never
  // touches the disk, never throws; does nothing while no logger thread runs.
  static void AddLog(std::string_view AMsg, TLogLevel ALevel = llMessage) noexcept;

 private:
  friend class TLoggerThread;

  // FPath + FPrefixFileName + FLogDate as "YYYY-MM-DD" + "(" + instance + ").log".
  std::filesystem::path BuildLogFileName() const;
  // Writes everything queued so far; only the logger thread calls it. A line that
  // cannot be written is dropped and the next one tries again.
  void Flush() noexcept;
  void WriteEntry(const TLogEntry& entry);

  TLogDate FLogDate;            // the date the current file is named after
  std::string FPrefixFileName;  // UTF-8, before the date in the file name
  std::filesystem::path FPath;  // the log folder
  std::filesystem::path FLogFile;
  TFixedThreadList FLogs;                     // queued TLogEntry blocks, owned; any thread appends
  std::vector<TLogEntryPtr> FList;            // the batch being written
  platform::SingleWriterFile FLogFileStream;  // open from one flush to the next
  bool FWritePrefix = true;
  const platform::IClock& FClock;  // the local time of lines and file names
  std::uint64_t FInstance;
  TLoggerThread* FOwnerThread = nullptr;  // the thread this logger is registered with
};

// What the logger thread takes from its surroundings. The defaults are the real ones;
// tests put in a fake clock, a folder of their own and a short period.
struct TLoggingOptions {
  std::filesystem::path Folder;             // empty: <executable folder>/Log/
  std::optional<std::uint64_t> Instance;    // unset: platform::InstanceNumber()
  const platform::IClock* Clock = nullptr;  // null: the system clock; outlives logging
  std::chrono::milliseconds Period{3000};   // time between two flushes
  std::function<void()> AfterFlush;         // called on the logger thread after each flush
};

// Starts the logger thread (before the first window) and stops it (after the message
// loop), writing the lines queued until then. Starting a running logger does nothing,
// as does stopping a stopped one.
void StartLogging();
void StartLogging(TLoggingOptions options);
void StopLogging();

}  // namespace brevlin
