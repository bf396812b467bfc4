// Turns an io_context until a condition holds, for tests where client and gate share
// one loop on the test's thread.
#pragma once

#include <chrono>

#include <asio/io_context.hpp>

namespace brevlin::testing {

// Runs handlers until done() is true; false when `limit` passed first.
template <class Pred>
bool RunUntil(asio::io_context& io, Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    io.run_one_for(std::chrono::milliseconds(10));
    if (io.stopped()) io.restart();
  }
  return true;
}

}  // namespace brevlin::testing
