#include "notice_delivery.h"

namespace brevlin {

bool DeliverPendingNotices(asio::io_context& Io, const std::function<std::size_t()>& Pending,
                           std::chrono::milliseconds Limit) {
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  if (Io.stopped()) Io.restart();
  while (Pending() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Nothing ran and nothing is left to run: no write is under way that could end.
    if (Io.run_one_until(deadline) == 0 && Io.stopped()) return Pending() == 0;
  }
  return true;
}

}  // namespace brevlin
