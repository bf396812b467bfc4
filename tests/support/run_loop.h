// Turns an io_context on the test's thread until a condition holds, for tests where the
// code under test and its peers share one event loop.
#pragma once

#include <chrono>

#include <asio/io_context.hpp>

namespace brevlin::testing {

// Runs handlers until done() is true; false when `limit` passed first.
template <class Pred>
bool RunUntil(asio::io_context& io, Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    io.run_one_for(std::chrono::milliseconds(5));
    if (io.stopped()) io.restart();
  }
  return true;
}

}  // namespace brevlin::testing
