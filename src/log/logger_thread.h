// The logger thread: wakes every period (3 s by default), writes what every registered
// logger has queued, and owns the default logger that TLogger::AddLog feeds.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "base/sync_obj.h"
#include "log/logger.h"

namespace brevlin {

// An unnamed manual-reset event: once set, every wait returns at once.
class TManualResetEvent {
 public:
  void Set();
  // Waits until the event is set or `timeout` has passed; true when it is set.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FSignalled = false;
};

class TLoggerThread {
 public:
  // Creates the default logger in the options' folder, removes log files there that are
  // more than seven days old, and starts the thread body.
  explicit TLoggerThread(TLoggingOptions options);
  // Cuts the current wait short, lets the body write what is queued and end, then
  // destroys the default logger and lets go of every other registered logger.
  ~TLoggerThread();
  TLoggerThread(const TLoggerThread&) = delete;
  TLoggerThread& operator=(const TLoggerThread&) = delete;

  // Asks the body to end after its next flush; lines queued before this call are written.
  void Terminate() { FTerminated.store(true); }

 private:
  friend class TLogger;

  void Execute();
  // Flushes every registered logger in registration order, holding the list's lock.
  void FlushAll();
  void FreeLoggers();
  // Deletes "*.log" files in AFolder whose names start with a date more than seven
  // whole days away from now.
  void DeleteOldLogs(const std::filesystem::path& AFolder);

  // The registry of loggers. Registration and the loggers' back-links are guarded by one
  // process-wide lock, taken before FLogs' lock, so a logger and the thread may be
  // destroyed in either order.
  static void RegisterWithRunning(TLogger* logger);
  static void Unregister(TLogger* logger);
  void RegisterLocked(TLogger* logger);

  TFixedThreadList FLogs;  // registered TLogger objects
  TManualResetEvent FEvent;
  std::unique_ptr<TLogger> FDefault;
  TLoggingOptions FOptions;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;  // last: the body starts once everything above exists
};

// The running logger thread, or none. Published by StartLogging once the thread and its
// default logger exist, cleared by StopLogging before the thread is destroyed.
extern std::atomic<TLoggerThread*> LoggerThread;

}  // namespace brevlin
