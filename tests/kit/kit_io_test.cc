// The kit's loop driving an asio io_context: the loop sleeps inside it, and whatever has
// something for the main thread ends that sleep (socket data, an asio or kit timer, work
// posted from another thread, the host's input descriptor), while a busy socket cannot
// hold the rest of the loop back. Real sockets; the peers write from threads of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/local/connect_pair.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "platform/clock.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/window.h"

namespace brevlin::kit {
namespace {

using namespace std::chrono_literals;
using brevlin::testing::TurnUntil;
using Socket = asio::local::stream_protocol::socket;

// A connected pair: `near` on the loop's io_context, `far` written by the test's threads.
struct SocketPair {
  SocketPair(asio::io_context& loop_io, asio::io_context& peer_io) : near(loop_io), far(peer_io) {
    asio::local::connect_pair(near, far);
  }
  Socket near, far;
};

// Reads `near` on the loop, `chunk` bytes at a time, for as long as it stays open.
class Reader {
 public:
  Reader(Socket& socket, std::size_t chunk) : socket_(socket), buffer_(chunk, '\0') { Next(); }
  std::string received;
  std::function<void()> OnData;

 private:
  void Next() {
    socket_.async_read_some(asio::buffer(buffer_), [this](std::error_code ec, std::size_t n) {
      if (ec) return;
      received.append(buffer_, 0, n);
      if (OnData) OnData();
      Next();
    });
  }
  Socket& socket_;
  std::string buffer_;
};

class IoLoopTest : public ::testing::Test {
 protected:
  // A shown window without widgets.
  std::unique_ptr<Window> MakeWindow() {
    auto w = std::make_unique<Window>(loop, WindowSpec{"io", {10, 10, 60, 40}});
    w->Show();
    return w;
  }

  OffscreenHost host;
  asio::io_context io;
  asio::io_context peer_io;  // never run: the far ends are written synchronously
  EventLoop loop{host, platform::SystemClock(), io};
};

// Without the io_context the loop would sleep until its guard ends the wait (or spin,
// taking thousands of turns); each wake must come from the thing itself.
TEST_F(IoLoopTest, SocketDataPostedWorkAndTimersEachEndTheSleep) {
  SocketPair pair(io, peer_io);
  Reader reader(pair.near, 64);

  std::thread writer([&] {
    std::this_thread::sleep_for(100ms);
    asio::write(pair.far, asio::buffer(std::string("ping")));
  });
  auto r = TurnUntil(loop, [&] { return reader.received == "ping"; });
  writer.join();
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired);
  EXPECT_LE(r.turns, 3) << "the loop spun instead of sleeping";

  bool posted = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(50ms);
    loop.Post([&] { posted = true; });
  });
  r = TurnUntil(loop, [&] { return posted; });
  poster.join();
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired);
  EXPECT_LE(r.turns, 3);

  // An asio timer and a kit timer, each due while the other sleeps.
  const auto start = std::chrono::steady_clock::now();
  bool asio_fired = false, kit_fired = false;
  std::chrono::steady_clock::duration kit_at{};
  asio::steady_timer timer(io, 40ms);
  timer.async_wait([&](std::error_code ec) { asio_fired = !ec; });
  loop.StartTimer(
      80,
      [&] {
        kit_fired = true;
        kit_at = std::chrono::steady_clock::now() - start;
      },
      false);
  r = TurnUntil(loop, [&] { return asio_fired && kit_fired; });
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired);
  EXPECT_LE(r.turns, 6);
  EXPECT_GE(kit_at, 79ms) << "the kit timer fired early";
}

TEST_F(IoLoopTest, InputTheHostHasQueuedIsHandledBeforeAnySleep) {
  SocketPair pair(io, peer_io);
  Reader reader(pair.near, 64);  // an open socket: the io_context has something to wait for
  auto w = MakeWindow();
  int close_requests = 0;
  w->OnCloseRequest = [&](Window&) { ++close_requests; };
  host.CloseRequest(w->host_window().id());
  auto r = TurnUntil(
      loop, [&] { return close_requests == 1; }, 5s);
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired) << "the loop slept with input queued";
}

// A host whose window system announces input on a descriptor, as SDL's display
// connection does: one byte written to it stands for one window-system event.
class DescriptorHost : public OffscreenHost {
 public:
  DescriptorHost() : display_(io_), server_(io_) {
    asio::local::connect_pair(display_, server_);
    display_.non_blocking(true);
  }
  InputWatch Input() override { return {static_cast<int>(display_.native_handle()), std::nullopt}; }
  WaitResult WaitEvent(Event& out, std::optional<std::uint32_t> timeout_ms) override {
    char byte = 0;
    std::error_code ec;
    if (display_.read_some(asio::buffer(&byte, 1), ec) == 1) {
      out = Event{};
      out.type = EventType::kWindowClose;
      out.window = window;
      return WaitResult::kEvent;
    }
    return OffscreenHost::WaitEvent(out, timeout_ms);
  }
  // What the window server does when it has input for us.
  void Send() { asio::write(server_, asio::buffer("e", 1)); }

  std::uint32_t window = 0;

 private:
  asio::io_context io_;  // owns the pair's registrations; never run
  Socket display_, server_;
};

TEST(IoLoopDescriptor, InputOnTheHostsDescriptorEndsEverySleepAndIdleDoesNotSpin) {
  DescriptorHost host;
  asio::io_context io;
  EventLoop loop(host, platform::SystemClock(), io);
  Window w(loop, WindowSpec{"display", {0, 0, 40, 40}});
  w.Show();
  host.window = w.host_window().id();
  int events = 0;
  w.OnCloseRequest = [&](Window&) { ++events; };

  // Every event ends its sleep, not only the first.
  for (int i = 1; i <= 10; ++i) {
    std::thread server([&] {
      std::this_thread::sleep_for(20ms);
      host.Send();
    });
    auto r = TurnUntil(
        loop, [&] { return events == i; }, 5s);
    server.join();
    ASSERT_TRUE(r.done) << "event " << i;
    ASSERT_FALSE(r.expired) << "event " << i << " did not end the sleep";
    EXPECT_LE(r.turns, 3);
  }
  // Nothing more to read: the loop sleeps again.
  auto idle = TurnUntil(
      loop, [] { return false; }, 200ms);
  EXPECT_LE(idle.turns, 3) << "an empty descriptor kept waking the loop";
}

TEST_F(IoLoopTest, ABusySocketDoesNotHoldBackTimersOrPainting) {
  SocketPair pair(io, peer_io);
  Reader reader(pair.near, 16);  // small reads: the writer is always ahead
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const std::string block(64 * 1024, 'x');
    std::error_code ec;
    while (!stop && !ec) asio::write(pair.far, asio::buffer(block), ec);
  });

  auto w = MakeWindow();
  int ticks = 0;
  loop.StartTimer(20, [&] {
    ++ticks;
    w->Invalidate();
  });
  OffscreenWindow* shown = host.Find(w->host_window().id());
  const int presents_before = shown->presents();
  TurnUntil(
      loop, [] { return false; }, 1s);
  stop = true;
  pair.near.close();
  flood.join();

  EXPECT_GT(reader.received.size(), 64u * 1024) << "the flood was not being read";
  // About 50 ticks are due; a loop that runs every ready handler before anything else
  // gets almost none while the writer stays ahead.
  EXPECT_GE(ticks, 20);
  EXPECT_GE(shown->presents() - presents_before, 20);
}

// A modal loop opened from a socket handler (a reply that shows a message box) keeps the
// other sockets served, and the outer loop carries on afterwards.
TEST_F(IoLoopTest, ANestedLoopInsideASocketHandlerKeepsServingSockets) {
  SocketPair first(io, peer_io), second(io, peer_io);
  Reader one(first.near, 64), two(second.near, 64);
  bool nested_saw_second = false;
  std::thread peer;
  one.OnData = [&] {
    if (one.received != "open") return;
    peer = std::thread([&] {
      std::this_thread::sleep_for(30ms);
      asio::write(second.far, asio::buffer(std::string("inside")));
    });
    nested_saw_second = loop.RunUntil([&] { return two.received == "inside"; });
  };
  asio::write(first.far, asio::buffer(std::string("open")));
  auto r = TurnUntil(
      loop, [&] { return nested_saw_second; }, 5s);
  if (peer.joinable()) peer.join();
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired);

  asio::write(first.far, asio::buffer(std::string("+after")));
  asio::write(second.far, asio::buffer(std::string("+after")));
  r = TurnUntil(
      loop, [&] { return one.received == "open+after" && two.received == "inside+after"; }, 5s);
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.expired);
}

}  // namespace
}  // namespace brevlin::kit
