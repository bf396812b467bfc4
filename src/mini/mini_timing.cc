/*
 * Computes the back-off delay before a failed download is retried.
 */
#include "mini/mini_timing.h"

#include <algorithm>

namespace brevlin {

// With 500 and 30000, FailCount 1 gives 500, 4 gives 4000, and 7 gives 32000, which is capped to
// 30000.
std::uint32_t RetryDelay(const TMiniTiming& Timing, std::uint16_t FailCount) {
  std::uint64_t delay = Timing.FirstRetryDelayMs;
  for (std::uint16_t n = 1; n < FailCount && delay < Timing.MaxRetryDelayMs; ++n) delay *= 2;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(delay, Timing.MaxRetryDelayMs));
}

}  // namespace brevlin
