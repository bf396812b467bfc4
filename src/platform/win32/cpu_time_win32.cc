/*
 * CPU time this process has used, kernel plus user, in milliseconds; 0 when GetProcessTimes fails.
 */
#include <windows.h>

#include "platform/cpu_time.h"

namespace brevlin::platform {

double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& f) {
    return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  };
  // Example: 25,000,000 ticks of 100 ns make 2500 ms.
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;  // 100 ns units
}

}  // namespace brevlin::platform
