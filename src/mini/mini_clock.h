// Time as the micro-client service sees it: the 32-bit millisecond tick count its rules
// are written in, and the timing rules themselves. The service's threads never sleep
// for a fixed time; they wait for work or for the moment the next rule falls due, which
// they ask this clock about. Tests hand in a clock whose time moves only when told, so
// ten- or thirty-second rules run in milliseconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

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

class TMiniClock {
 public:
  virtual ~TMiniClock() = default;

  // The millisecond tick count; ages are differences modulo 2^32.
  virtual std::uint32_t Now() const = 0;
  // How long a thread may block in real time so that Ticks of this clock pass. A clock
  // that moves only when told answers a long span and wakes its subscribers instead.
  virtual std::chrono::milliseconds RealSpan(std::uint32_t Ticks) const = 0;

  // Wake runs (on the thread that moves the clock) whenever time jumps. Returns a
  // number for Unsubscribe.
  int Subscribe(std::function<void()> Wake);
  void Unsubscribe(int Id);

  const TMiniTiming& Timing() const { return FTiming; }
  void SetTiming(const TMiniTiming& Timing) { FTiming = Timing; }

 protected:
  void WakeSubscribers();

 private:
  std::mutex FLock;
  std::map<int, std::function<void()>> FSubscribers;
  int FNextId = 1;
  TMiniTiming FTiming;
};

// The platform's tick count.
class TSystemMiniClock : public TMiniClock {
 public:
  std::uint32_t Now() const override;
  std::chrono::milliseconds RealSpan(std::uint32_t Ticks) const override { return std::chrono::milliseconds(Ticks); }
};

}  // namespace brevlin
