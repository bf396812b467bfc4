#include "ui/kit/io_driver.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#if defined(ASIO_HAS_POSIX_STREAM_DESCRIPTOR)
#include <asio/posix/stream_descriptor.hpp>
#endif

namespace brevlin::kit {

namespace {

// What the descriptor watch's handler reports; shared because that handler may run after
// the driver is gone (a cancelled wait completes on the io_context's next turn).
struct WatchState {
  bool armed = false;
  bool failed = false;  // the descriptor reported an error: watching it again would spin
};

// How often to look for the host's input once its descriptor failed (the window system
// went away and the program is about to hear of it).
constexpr std::uint32_t kRecheckWithoutWatch = 10;

}  // namespace

struct IoDriver::Impl {
  explicit Impl(asio::io_context& context) : io(context), work(asio::make_work_guard(context)) {}

  asio::io_context& io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::shared_ptr<WatchState> watch = std::make_shared<WatchState>();
  int watched = -1;
#if defined(ASIO_HAS_POSIX_STREAM_DESCRIPTOR)
  std::optional<asio::posix::stream_descriptor> input;
#endif
};

IoDriver::IoDriver(asio::io_context& io) : impl_(std::make_unique<Impl>(io)) {}

IoDriver::~IoDriver() { WatchInput(-1); }

bool IoDriver::RunOneReady() { return !impl_->io.stopped() && impl_->io.poll_one() != 0; }

void IoDriver::WatchInput(int descriptor) {
#if defined(ASIO_HAS_POSIX_STREAM_DESCRIPTOR)
  if (descriptor != impl_->watched) {
    if (impl_->input) {
      // The descriptor belongs to the host: stop watching it without closing it.
      std::error_code ignored;
      impl_->input->cancel(ignored);
      impl_->input->release();
      impl_->input.reset();
    }
    impl_->watch = std::make_shared<WatchState>();
    impl_->watched = descriptor;
    if (descriptor >= 0) impl_->input.emplace(impl_->io, descriptor);
  }
  if (!impl_->input || impl_->watch->armed || impl_->watch->failed) return;
  impl_->watch->armed = true;
  impl_->input->async_wait(asio::posix::stream_descriptor::wait_read, [state = impl_->watch](std::error_code ec) {
    state->armed = false;
    if (ec && ec != asio::error::operation_aborted) state->failed = true;
  });
#else
  impl_->watched = descriptor;
#endif
}

WaitResult IoDriver::WaitEvent(Host& host, Event& out, std::optional<std::uint32_t> timeout_ms) {
  asio::io_context& io = impl_->io;
  if (io.stopped()) return host.WaitEvent(out, timeout_ms);
  const InputWatch input = host.Input();
  // Armed before the look below: input that comes after the look still ends the sleep,
  // and the look is the last call into the window system before it (later calls could
  // read the display's input into the host's own queue, where the descriptor shows
  // nothing).
  WatchInput(input.descriptor);
  if (host.WaitEvent(out, 0) == WaitResult::kEvent) return WaitResult::kEvent;
  if (timeout_ms == 0u) return WaitResult::kTimeout;
  std::optional<std::uint32_t> sleep = timeout_ms;
  std::optional<std::uint32_t> recheck = input.recheck_ms;
  if (impl_->watch->failed) recheck = kRecheckWithoutWatch;
  if (recheck) sleep = std::min(sleep.value_or(*recheck), *recheck);
  if (sleep) {
    io.run_one_for(std::chrono::milliseconds(*sleep));
  } else {
    io.run_one();
  }
  return host.WaitEvent(out, 0) == WaitResult::kEvent ? WaitResult::kEvent : WaitResult::kTimeout;
}

void IoDriver::Wake() {
  asio::post(impl_->io, [] {});
}

}  // namespace brevlin::kit
