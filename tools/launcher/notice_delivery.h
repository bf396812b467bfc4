// The launcher's last words to its game clients. The notices go out from the event loop,
// which has stopped turning when the launcher closes: without another turn, the notice
// that the launcher closes (10020) would sit in the queue until the sockets shut.
#pragma once

#include <asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <functional>

namespace brevlin {

// How long the closing launcher waits for its notice to reach the game clients.
inline constexpr std::chrono::milliseconds kFarewellLimit{2000};

// Turns `Io` until `Pending()` (bytes of notices not yet written) is zero, or `Limit`
// passed: a client that does not read cannot hold the launcher open. True when
// everything went out.
bool DeliverPendingNotices(asio::io_context& Io, const std::function<std::size_t()>& Pending,
                           std::chrono::milliseconds Limit);

}  // namespace brevlin
