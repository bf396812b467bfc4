#include "log/logger_thread.h"

#include <string>
#include <system_error>
#include <utility>

#include "base/text.h"
#include "log/log_date.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace brevlin {

std::atomic<TLoggerThread*> LoggerThread{nullptr};

namespace {

// Guards registration of loggers and their back-links to the thread (see logger_thread.h).
std::mutex gRegistry;
// Serialises StartLogging and StopLogging; owns the running thread.
std::mutex gStartStop;
std::unique_ptr<TLoggerThread> gRunning;
// AddLog calls that may still use the thread they found; StopLogging waits for them.
std::atomic<int> gAddLogCalls{0};

constexpr int kMaxAgeDays = 7;

TLoggingOptions WithDefaults(TLoggingOptions options) {
  if (options.Folder.empty()) {
    try {
      options.Folder = platform::ExecutableFolder() / "Log";
    } catch (...) {
      options.Folder = "Log";  // beside the working folder rather than no log at all
    }
  }
  if (!options.Instance) options.Instance = platform::InstanceNumber();
  if (!options.Clock) options.Clock = &platform::SystemClock();
  return options;
}

bool EndsWithLog(std::string_view name) { return EndsWithText(name, ".log"); }

}  // namespace

void TManualResetEvent::Set() {
  {
    std::lock_guard lock(FMutex);
    FSignalled = true;
  }
  FChanged.notify_all();
}

bool TManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, timeout, [this] { return FSignalled; });
}

TLoggerThread::TLoggerThread(TLoggingOptions options) : FOptions(WithDefaults(std::move(options))) {
  FDefault = std::make_unique<TLogger>(FOptions.Folder, std::string(), *FOptions.Clock, *FOptions.Instance);
  {
    std::lock_guard lock(gRegistry);
    RegisterLocked(FDefault.get());
  }
  DeleteOldLogs(FOptions.Folder);
  FThread = std::thread([this] { Execute(); });
}

TLoggerThread::~TLoggerThread() {
  Terminate();
  FEvent.Set();
  if (FThread.joinable()) FThread.join();
  FreeLoggers();
}

void TLoggerThread::Execute() {
  for (;;) {
    FEvent.WaitFor(FOptions.Period);
    if (FTerminated.load()) break;
    FlushAll();
    if (FOptions.AfterFlush) FOptions.AfterFlush();
  }
  // Also when the request to stop came in the middle of a flush: whatever was queued
  // before it goes into this last batch.
  FlushAll();
  if (FOptions.AfterFlush) FOptions.AfterFlush();
}

void TLoggerThread::FlushAll() {
  auto& loggers = FLogs.LockList();
  for (void* logger : loggers) static_cast<TLogger*>(logger)->Flush();
  FLogs.UnlockList();
}

void TLoggerThread::FreeLoggers() {
  {
    std::lock_guard lock(gRegistry);
    auto& loggers = FLogs.LockList();
    for (void* logger : loggers) static_cast<TLogger*>(logger)->FOwnerThread = nullptr;
    loggers.clear();
    FLogs.UnlockList();
  }
  // Loggers created by others belong to their creators; the thread frees its own.
  FDefault.reset();
}

void TLoggerThread::DeleteOldLogs(const std::filesystem::path& AFolder) {
  const platform::LocalDateTime now = FOptions.Clock->LocalNow();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(AFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (it->is_directory(entry_ec)) continue;
    const std::u8string name8 = it->path().filename().u8string();
    const std::string_view name(reinterpret_cast<const char*>(name8.data()), name8.size());
    if (!EndsWithLog(name)) continue;
    auto date = ParseLogDate(name.substr(0, 10));
    if (date && WholeDaysBetween(now, *date) > kMaxAgeDays) std::filesystem::remove(it->path(), entry_ec);
  }
}

void TLoggerThread::RegisterLocked(TLogger* logger) {
  FLogs.Add(logger);
  logger->FOwnerThread = this;
}

void TLoggerThread::RegisterWithRunning(TLogger* logger) {
  std::lock_guard lock(gRegistry);
  if (TLoggerThread* thread = LoggerThread.load()) thread->RegisterLocked(logger);
}

void TLoggerThread::Unregister(TLogger* logger) {
  std::lock_guard lock(gRegistry);
  if (logger->FOwnerThread == nullptr) return;
  logger->FOwnerThread->FLogs.Remove(logger);
  logger->FOwnerThread = nullptr;
}

void TLogger::AddLog(std::string_view AMsg, TLogLevel ALevel) noexcept {
  // Only a call that saw a running thread counts itself, so once StopLogging has
  // cleared LoggerThread the count drains even while other threads keep calling.
  if (LoggerThread.load() == nullptr) return;
  gAddLogCalls.fetch_add(1);
  if (TLoggerThread* thread = LoggerThread.load()) {  // may have stopped in between
    try {
      thread->FDefault->Log(AMsg, ALevel);
    } catch (...) {
      // Out of memory: the line is lost, the caller goes on.
    }
  }
  gAddLogCalls.fetch_sub(1);
}

void StartLogging() { StartLogging(TLoggingOptions{}); }

void StartLogging(TLoggingOptions options) {
  std::lock_guard lock(gStartStop);
  if (gRunning) return;
  try {
    auto thread = std::make_unique<TLoggerThread>(std::move(options));
    {
      std::lock_guard registry(gRegistry);
      LoggerThread.store(thread.get());
    }
    gRunning = std::move(thread);
  } catch (...) {
    // Without a thread the launcher runs unlogged: AddLog does nothing.
  }
}

void StopLogging() {
  std::lock_guard lock(gStartStop);
  if (!gRunning) return;
  {
    std::lock_guard registry(gRegistry);
    LoggerThread.store(nullptr);
  }
  // An AddLog that found the thread finishes its append before the thread is told to
  // stop, so its line is in the last batch.
  while (gAddLogCalls.load() != 0) std::this_thread::yield();
  gRunning->Terminate();
  gRunning.reset();
}

}  // namespace brevlin
