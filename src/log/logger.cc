#include "log/logger.h"

#include <bit>
#include <string>
#include <system_error>
#include <utility>

#include "log/logger_thread.h"
#include "platform/paths.h"

namespace brevlin {
namespace {

constexpr std::string_view kByteOrderMark{"\xFF\xFE", 2};

static_assert(std::endian::native == std::endian::little, "log lines are written as UTF-16LE straight from memory");

std::filesystem::path Utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

TLogger::TLogger(std::filesystem::path APath, std::string APrefixFileName)
    : TLogger(std::move(APath), std::move(APrefixFileName), platform::SystemClock(), platform::InstanceNumber()) {}

TLogger::TLogger(std::filesystem::path APath, std::string APrefixFileName, const platform::IClock& AClock,
                 std::uint64_t AInstance)
    : FPrefixFileName(std::move(APrefixFileName)), FPath(std::move(APath)), FClock(AClock), FInstance(AInstance) {
  // Lines are queued by the million in a busy second; the duplicate search of the
  // default mode would make each append cost the length of the queue.
  FLogs.SetDuplicates(dupAccept);
  std::error_code ignored;  // a folder that cannot be made shows up as dropped lines
  std::filesystem::create_directories(FPath, ignored);
  FLogDate = DateOf(FClock.LocalNow());
  FLogFile = BuildLogFileName();
  TLoggerThread::RegisterWithRunning(this);
}

TLogger::~TLogger() {
  // Waits for a flush in progress, which may be writing this very logger.
  TLoggerThread::Unregister(this);
  auto& pending = FLogs.LockList();
  for (void* entry : pending) TLogEntryPtr discarded(static_cast<TLogEntry*>(entry));
  pending.clear();
  FLogs.UnlockList();
}

void TLogger::Log(std::string_view AMsg, TLogLevel ALevel) {
  TLogEntryPtr entry = TLogEntry::Make(AMsg, ALevel, FClock.LocalNow(), FWritePrefix);
  FLogs.Add(entry.get());
  entry.release();  // the queue owns it now
}

std::filesystem::path TLogger::BuildLogFileName() const {
  return FPath / Utf8Path(FPrefixFileName + FormatLogDate(FLogDate) + "(" + std::to_string(FInstance) + ").log");
}

void TLogger::Flush() noexcept {
  {
    auto& queued = FLogs.LockList();
    FList.clear();
    try {
      FList.reserve(queued.size());
    } catch (...) {
      // Without room for the batch the queue stays as it is until the next flush.
      FLogs.UnlockList();
      return;
    }
    for (void* entry : queued) FList.emplace_back(static_cast<TLogEntry*>(entry));
    queued.clear();
    FLogs.UnlockList();
  }
  for (auto& entry : FList) {
    try {
      WriteEntry(*entry);
    } catch (...) {
      // The line is dropped; the next one tries again.
    }
    entry.reset();
  }
  FList.clear();
}

void TLogger::WriteEntry(const TLogEntry& entry) {
  // Lines go into the file of the day they were logged on, so a batch that spans
  // midnight splits between the two files.
  if (entry.QueuedDate != FLogDate) {
    FLogDate = entry.QueuedDate;
    FLogFile = BuildLogFileName();
    FLogFileStream.Close();
  }
  if (!FLogFileStream.IsOpen()) {
    std::error_code ignored;  // the folder may have been removed while we ran
    std::filesystem::create_directories(FPath, ignored);
    // Fails while another writer holds the file: the line is dropped.
    if (!FLogFileStream.Open(FLogFile, kByteOrderMark)) return;
  }
  FLogFileStream.Write(entry.Text(), static_cast<std::size_t>(entry.ByteCount));
}

}  // namespace brevlin
