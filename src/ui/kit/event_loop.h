// The one event loop of the program's main thread: host input, timers, tasks posted
// from other threads and, when it is given one, an asio io_context (sockets). It waits
// for the next event no longer than the next timer is due, and forever when no timer
// runs, so an idle program sleeps. Windows are painted before each wait, and only when
// something invalidated them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "ui/kit/app_activation.h"
#include "ui/kit/host.h"

namespace asio {
class io_context;
}

namespace brevlin::kit {

class IoDriver;
class Window;

class EventLoop {
 public:
  using TimerId = std::uint64_t;

  // Timers run on `clock` (the program's is platform::SystemClock()); it must outlive
  // the loop.
  EventLoop(Host& host, const platform::IClock& clock);
  // A loop that also drives `io`: the handlers of its sockets and timers run on this
  // thread between host events and kit timers, a bounded number per turn, and the loop
  // sleeps inside it (see io_driver.h). `io` must outlive the loop; nothing else runs it.
  EventLoop(Host& host, const platform::IClock& clock, asio::io_context& io);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Host& host() { return host_; }
  std::uint32_t Now() const { return clock_.Ticks(); }

  // Calls `fn` every `interval_ms` (once when !repeat) on this thread. An interval of 0
  // counts as 1 ms. A tick that comes late is not repeated to catch up.
  TimerId StartTimer(std::uint32_t interval_ms, std::function<void()> fn, bool repeat = true);
  void StopTimer(TimerId id);
  bool TimerRunning(TimerId id) const { return timers_.count(id) != 0; }
  // Milliseconds until the next timer is due (0 when overdue); nothing when none runs.
  std::optional<std::uint32_t> NextTimeout();

  // Runs `task` on the loop's thread at its next turn. Safe from any thread.
  void Post(std::function<void()> task);

  // Runs until Quit() or until no event can ever come.
  void Run();
  void Quit();
  bool quitting() const { return quit_; }
  void ResetQuit() { quit_ = false; }
  // Nested loop (modal windows, blocking work that must keep windows alive): turns until
  // `done` says so, Quit() is called, or no event can come. False in the last two cases.
  bool RunUntil(const std::function<bool()>& done);
  // One turn: run tasks, ready socket handlers and due timers, paint, wait at most as
  // long as the next timer (and `max_wait`) for one event and handle it with any others
  // already queued. False when no event can ever come (never while an io_context is
  // driven: its sockets and other threads can always bring one).
  bool Turn(std::optional<std::uint32_t> max_wait = std::nullopt);
  // Handles everything that is ready now, without waiting, then paints.
  void RunPending();

  // Windows register themselves; events go to them by host window id.
  void AddWindow(Window* w);
  void RemoveWindow(Window* w);
  Window* FindWindow(std::uint32_t host_id) const;
  const std::vector<Window*>& windows() const { return windows_; }
  void PushModal(Window* w);
  void PopModal(Window* w);
  Window* TopModal() const { return modal_.empty() ? nullptr : modal_.back(); }
  // The modal windows running now, the first opened first.
  const std::vector<Window*>& modal_windows() const { return modal_; }
  void PaintWindows();

  // Runs whenever the application becomes active: one of its windows gains the focus
  // while none of them held it (see app_activation.h). Empty removes it.
  void SetActivationHandler(std::function<void()> handler) { on_activate_ = std::move(handler); }
  bool application_active() const { return activation_.active(); }

 private:
  struct TimerRec {
    std::uint32_t due = 0;
    std::uint32_t interval = 0;
    bool repeat = true;
    std::function<void()> fn;
  };
  void RunTasks();
  std::size_t RunIo();
  void FireDueTimers();
  void WakeUp();
  void Dispatch(const Event& ev);

  Host& host_;
  const platform::IClock& clock_;
  std::unique_ptr<IoDriver> io_;
  std::map<TimerId, TimerRec> timers_;
  TimerId next_timer_ = 1;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  std::vector<Window*> windows_;
  std::vector<Window*> modal_;
  bool quit_ = false;
  ApplicationActivation activation_;
  std::function<void()> on_activate_;
};

// A restartable timer owned by a widget or a form, stopped when destroyed.
class Timer {
 public:
  explicit Timer(EventLoop& loop) : loop_(loop) {}
  ~Timer() { Stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  std::function<void()> OnTimer;
  void Start(std::uint32_t interval_ms, bool repeat = true);
  void Stop();
  bool running() const { return id_ != 0 && loop_.TimerRunning(id_); }

 private:
  EventLoop& loop_;
  EventLoop::TimerId id_ = 0;
};

}  // namespace brevlin::kit
