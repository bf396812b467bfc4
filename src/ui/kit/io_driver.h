// The asio io_context (sockets, asio timers) driven by the kit's event loop, so that
// windows, kit timers and sockets share the main thread.
//
// Where the thread sleeps. Asio tells that a socket or one of its timers is ready only by
// running the handler on the thread that waits for it: no other thread can wait on its
// behalf and merely pass the word on. So the thread that runs the socket handlers, the
// main thread, sleeps inside the io_context, and the window system's input has to end
// that sleep rather than the other way round:
//   - a host whose input arrives on a descriptor (SDL on X11: the display connection)
//     has it watched by the io_context next to the sockets;
//   - work queued from another thread (EventLoop::Post, Quit) posts an empty handler,
//     which ends the sleep;
//   - a host whose input is queued by a thread of its own (the Win32 host: its windows
//     live on a message thread, because only a queue's own thread can wait on it) calls
//     the notifier that the loop hands it (Host::SetInputNotify), which posts an empty
//     handler like a wake;
//   - a host that has none of these names a recheck interval (InputWatch::recheck_ms).
// The offscreen host needs none of these: its input is queued by calls on the loop's
// thread. An idle loop therefore sleeps in one blocking wait until a socket, a timer, the
// display or another thread has something for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/kit/event.h"
#include "ui/kit/host.h"

namespace asio {
class io_context;
}

namespace brevlin::kit {

class IoDriver {
 public:
  // Holds work on `io` until destroyed, so that the sleep lasts until something happens
  // even while no socket is open. `io` must outlive the driver.
  explicit IoDriver(asio::io_context& io);
  ~IoDriver();
  IoDriver(const IoDriver&) = delete;
  IoDriver& operator=(const IoDriver&) = delete;

  // Runs one handler that is ready now, without waiting. False when none is.
  bool RunOneReady();

  // Host::WaitEvent with the sleep inside the io_context: ends with the host's next event,
  // kTimeout once a handler ran meanwhile (a socket, an asio timer, a wake; at most one)
  // or `timeout_ms` passed (none: no limit). Reports kExhausted only when someone stopped
  // the io_context and the host itself says no event can come.
  WaitResult WaitEvent(Host& host, Event& out, std::optional<std::uint32_t> timeout_ms);

  // Ends a WaitEvent in progress. Safe from any thread.
  void Wake();

 private:
  void WatchInput(int descriptor);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brevlin::kit
