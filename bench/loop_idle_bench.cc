// The main loop at rest: the kit's loop with a window and a 250 ms timer (as the
// launcher's watch timers), driving an io_context that holds a connected loopback TCP
// connection, as an idle launcher with its gate connection does. Prints `name: value`:
//   loop_idle_cpu_percent      processor time over 5 idle seconds, one core = 100
//   loop_idle_turns_per_s      how often the loop woke meanwhile (the timer: 4)
//   loop_socket_wake_us        median time from the peer's write to the handler running
//                              in the sleeping loop (100 writes, 20 ms apart)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "platform/clock.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/window.h"

namespace kit = brevlin::kit;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

std::int64_t Micros(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

}  // namespace

int main() {
  kit::OffscreenHost host;
  asio::io_context io;
  kit::EventLoop loop(host, brevlin::platform::SystemClock(), io);
  kit::Window window(loop, kit::WindowSpec{"bench", {0, 0, 867, 461}});
  window.Show();
  kit::Timer watch(loop);
  watch.OnTimer = [] {};
  watch.Start(250);

  // The connection: the loop's end reads, the peer (another thread) writes.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  asio::io_context peer_io;
  asio::ip::tcp::socket peer(peer_io), mine(io);
  peer.connect(acceptor.local_endpoint());
  acceptor.accept(mine);

  std::atomic<std::int64_t> sent_at{0};
  std::vector<std::int64_t> wakes;
  char byte = 0;
  std::function<void()> read = [&] {
    mine.async_read_some(asio::buffer(&byte, 1), [&](std::error_code ec, std::size_t) {
      if (ec) return;
      wakes.push_back(Micros(Clock::now()) - sent_at.load());
      read();
    });
  };
  read();

  brevlin::testing::TurnUntil(
      loop, [] { return false; }, 200ms);  // first frame painted
  const std::clock_t cpu_start = std::clock();
  const auto wall_start = Clock::now();
  auto idle = brevlin::testing::TurnUntil(
      loop, [] { return false; }, 5s);
  const double cpu_s = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double wall_s = std::chrono::duration<double>(Clock::now() - wall_start).count();

  constexpr int kPings = 100;
  std::thread writer([&] {
    for (int i = 0; i < kPings; ++i) {
      std::this_thread::sleep_for(20ms);
      sent_at = Micros(Clock::now());
      asio::write(peer, asio::buffer("p", 1));
    }
  });
  brevlin::testing::TurnUntil(
      loop, [&] { return wakes.size() == kPings; }, 30s);
  writer.join();
  std::sort(wakes.begin(), wakes.end());

  std::printf("loop_idle_cpu_percent: %.3f\n", 100.0 * cpu_s / wall_s);
  std::printf("loop_idle_turns_per_s: %.1f\n", idle.turns / wall_s);
  if (!wakes.empty()) std::printf("loop_socket_wake_us: %lld\n", static_cast<long long>(wakes[wakes.size() / 2]));
  return 0;
}
