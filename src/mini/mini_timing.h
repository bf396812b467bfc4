// The timing rules of the micro-client service, in milliseconds of the 32-bit tick count
// (see platform/clock.h). The service's threads never sleep for a fixed time; they wait
// for work or for the moment the next rule falls due.
#pragma once

#include <cstdint>

namespace brevlin {

struct TMiniTiming {
  // A part whose download was requested this long ago may be requested again.
  std::uint32_t PartRequestAgeMs = 20000;
  // A file or sound name stays in the recent list for this long ...
  std::uint32_t RecentAgeMs = 30000;
  // ... and the list is swept at most this often.
  std::uint32_t RecentPassMs = 10000;
  // A failed download waits FirstRetryDelayMs, doubling with each further failure up to
  // MaxRetryDelayMs; after MaxFailCount failures the request is dropped.
  std::uint32_t FirstRetryDelayMs = 500;
  std::uint32_t MaxRetryDelayMs = 30000;
  std::uint16_t MaxFailCount = 8;
};

// Delay before the retry of a request that has now failed FailCount times (>= 1).
std::uint32_t RetryDelay(const TMiniTiming& Timing, std::uint16_t FailCount);

}  // namespace brevlin
