// Dated log files written by one background thread. Any thread queues a line with
// TLogger::AddLog; the logger thread writes the queued lines every three seconds into
// <executable folder>/Log/<YYYY-MM-DD>(<instance>).log, UTF-16LE with a byte-order mark.
#pragma once

#include <cstdint>
#include <string_view>

namespace brevlin {

enum TLogLevel : std::uint8_t { llMessage = 0, llFatal = 1, llError = 2, llWarning = 3, llDebug = 4 };

class TLogger {
 public:
  // Queues AMsg (UTF-8) on the default logger of the running logger thread. Never
  // touches the disk, never throws; does nothing while no logger thread runs.
  static void AddLog(std::string_view AMsg, TLogLevel ALevel = llMessage) noexcept;
  // ... (the full class comes with the logger)
};

// Starts the logger thread (before the first window) and stops it (after the message
// loop), writing the lines queued until then.
void StartLogging();
void StopLogging();

}  // namespace brevlin
