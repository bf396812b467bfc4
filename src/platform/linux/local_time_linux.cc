/*
 * Takes the current local time, falling back to UTC when the conversion fails. It converts tm's
 * year offset and zero-based month and caps a leap second at 59.
 */
#include <time.h>

#include "platform/local_time.h"

namespace brevlin::platform {

LocalDateTime LocalNow() {
  time_t now = ::time(nullptr);
  tm parts{};
  if (::localtime_r(&now, &parts) == nullptr) ::gmtime_r(&now, &parts);
  return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec > 59 ? 59 : parts.tm_sec};
}

}  // namespace brevlin::platform
