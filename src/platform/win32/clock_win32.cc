/*
 * Milliseconds since system start from GetTickCount; wraps about every 49.7 days.
 */
#include <windows.h>

#include "platform/clock.h"

namespace brevlin::platform {

std::uint32_t TickCount() { return static_cast<std::uint32_t>(::GetTickCount()); }

}  // namespace brevlin::platform
