/*
 * Reads the local wall-clock time into a LocalDateTime.
 */
#include <windows.h>

#include "platform/local_time.h"

namespace brevlin::platform {

LocalDateTime LocalNow() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  // Seconds are capped at 59, so a reading of 60 never reaches callers.
  return LocalDateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond > 59 ? 59 : t.wSecond};
}

}  // namespace brevlin::platform
