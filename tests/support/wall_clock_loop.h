// The kit's loop on real time (platform::SystemClock()), for tests where it sleeps in an
// io_context and sockets wake it: a way to turn the loop until something holds that also
// tells how many turns it took (a loop that spins instead of sleeping takes thousands).
#pragma once

#include <chrono>
#include <cstdint>

#include "ui/kit/event_loop.h"

namespace brevlin::testing {

struct TurnCount {
  bool done = false;     // the condition held
  bool expired = false;  // the limit passed first, or a sleep lasted until it
  int turns = 0;
};

// Turns `loop` until done() holds or `limit` passed (a kit timer ends the last sleep).
template <class Pred>
TurnCount TurnUntil(kit::EventLoop& loop, Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  TurnCount result;
  kit::Timer guard(loop);
  guard.OnTimer = [&] { result.expired = true; };
  guard.Start(static_cast<std::uint32_t>(limit.count()), false);
  while (!(result.done = done()) && !result.expired) {
    loop.Turn();
    ++result.turns;
  }
  return result;
}

}  // namespace brevlin::testing
