// One queued log line: a small header and the line's UTF-16LE text in one memory block,
// so queueing a line costs a single allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "log/log_date.h"
#include "log/log_level.h"
#include "platform/local_time.h"

namespace brevlin {

struct TLogEntry;

struct TLogEntryDeleter {
  void operator()(TLogEntry* entry) const noexcept;
};
using TLogEntryPtr = std::unique_ptr<TLogEntry, TLogEntryDeleter>;

struct TLogEntry {
  TLogDate QueuedDate;     // local date when the line was logged
  TLogLevel Level;         // level of the line
  std::int32_t ByteCount;  // bytes of Text: twice its UTF-16 code units

  // The complete line, prefix and CR LF included, no terminating NUL; the code units
  // follow the header in the same block.
  const char16_t* Text() const { return reinterpret_cast<const char16_t*>(this + 1); }
  char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }

  // Formats one line at `now`: with `prefix`, "[hh:mm:ss]" plus the level's word, then
  // the UTF-8 message converted to UTF-16, then CR LF. A message too long for the
  // 32-bit byte count is cut. Throws std::bad_alloc only.
  static TLogEntryPtr Make(std::string_view message, TLogLevel level, const platform::LocalDateTime& now, bool prefix);
};
static_assert(sizeof(TLogEntry) % alignof(char16_t) == 0, "the text follows the header directly");

}  // namespace brevlin
