/*
 * Runs the main thread's loop. Each Turn first runs a bounded batch of ready socket handlers, the
 * tasks posted from other threads and the due timers, then paints dirty windows. It then sleeps in
 * the io driver or the host, for no longer than the time to the next timer, and dispatches one
 * event plus up to 63 more that are already queued. Handlers, tasks and timers then run once more.
 * Post and Quit wake the sleeper through both the host and the io driver. Dispatch routes events
 * to registered windows by host id and keeps input away from windows under the top modal window.
 */
#include "ui/kit/event_loop.h"

#include <algorithm>

#include "ui/kit/io_driver.h"
#include "ui/kit/window.h"

namespace brevlin::kit {

namespace {

// Signed distance from `a` to `b` on the wrapping millisecond clock.
std::int32_t Until(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(due - now); }

// The events a showing modal window holds back from the windows under it; kWindowClose counts, so
// a window under a modal cannot be closed, while expose, move and focus events still pass.
bool IsInput(EventType t) {
  switch (t) {
    case EventType::kMouseMove:
    case EventType::kMouseDown:
    case EventType::kMouseUp:
    case EventType::kMouseWheel:
    case EventType::kKeyDown:
    case EventType::kKeyUp:
    case EventType::kTextInput:
    case EventType::kTextEditing:
    case EventType::kWindowClose:
      return true;
    default:
      return false;
  }
}

// How many already-queued events one turn handles before it paints again.
constexpr int kEventsPerTurn = 64;
// How many ready socket handlers one turn runs, and for how long at most, so that busy
// sockets cannot hold back timers, input and painting.
constexpr std::size_t kIoHandlersPerTurn = 64;
// Checked before each handler starts, so one slow handler can still run past it; whichever of the
// two limits comes first ends the batch.
constexpr std::uint32_t kIoMsPerTurn = 8;

}  // namespace

// Without an io_context, RunIo does nothing and the loop sleeps in the host's WaitEvent.
EventLoop::EventLoop(Host& host, const platform::IClock& clock) : host_(host), clock_(clock) {}
EventLoop::EventLoop(Host& host, const platform::IClock& clock, asio::io_context& io)
    : host_(host), clock_(clock), io_(std::make_unique<IoDriver>(io)) {
  // The loop sleeps inside the io_context, so input queued by the host's own thread must wake the
  // driver; the raw pointer stays valid while io_ lives.
  host_.SetInputNotify([driver = io_.get()] { driver->Wake(); });
}
EventLoop::~EventLoop() {
  // Cleared in the body, before the members (io_ among them) are destroyed, so the host thread
  // cannot call Wake on a freed driver.
  if (io_) host_.SetInputNotify({});
}

EventLoop::TimerId EventLoop::StartTimer(std::uint32_t interval_ms, std::function<void()> fn, bool repeat) {
  // The due time wraps with the clock: now 4294967290 plus 10 ms gives 4, which Until still reads
  // as 10 ms ahead.
  interval_ms = std::max<std::uint32_t>(1, interval_ms);
  // Ids start at 1, so Timer can use 0 to mean no timer.
  TimerId id = next_timer_++;
  timers_[id] = TimerRec{Now() + interval_ms, interval_ms, repeat, std::move(fn)};
  return id;
}

// An unknown id, or a one-shot timer that already fired, is ignored.
void EventLoop::StopTimer(TimerId id) { timers_.erase(id); }

std::optional<std::uint32_t> EventLoop::NextTimeout() {
  if (timers_.empty()) return std::nullopt;
  const std::uint32_t now = Now();
  std::int32_t best = INT32_MAX;
  // Overdue timers give negative distances; with one timer due in 30 ms and one 5 ms late, best is
  // -5 and the result is clamped to 0.
  for (const auto& [id, t] : timers_) best = std::min(best, Until(now, t.due));
  return static_cast<std::uint32_t>(std::max(0, best));
}

void EventLoop::FireDueTimers() {
  const std::uint32_t now = Now();
  std::vector<TimerId> due;
  // Ids are collected first because callbacks may start or stop timers, which changes the map
  // during the loop.
  for (const auto& [id, t] : timers_) {
    if (Until(now, t.due) <= 0) due.push_back(id);
  }
  for (TimerId id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // stopped by an earlier callback
    // Copied because erasing a one-shot timer destroys the stored function, and a callback may
    // stop its own timer.
    std::function<void()> fn = it->second.fn;
    if (it->second.repeat) {
      // Rescheduled from now rather than from the old due time, so a late tick is not followed by
      // catch-up ticks.
      it->second.due = now + it->second.interval;
    } else {
      timers_.erase(it);
    }
    fn();
  }
}

void EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    // Queued under the lock before the wake, so the woken loop finds the task.
    tasks_.push_back(std::move(task));
  }
  WakeUp();
}

void EventLoop::WakeUp() {
  host_.Wake();
  if (io_) io_->Wake();
}

std::size_t EventLoop::RunIo() {
  std::size_t ran = 0;
  if (!io_) return ran;
  const std::uint32_t start = Now();
  while (ran < kIoHandlersPerTurn && Now() - start < kIoMsPerTurn && io_->RunOneReady()) ++ran;
  return ran;
}

void EventLoop::RunTasks() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    // Swapped out so tasks run without holding the lock; tasks they post wait for the next
    // RunTasks, and Turn then does not sleep.
    ready.swap(tasks_);
  }
  for (auto& task : ready) task();
}

void EventLoop::Quit() {
  quit_ = true;
  WakeUp();
}

void EventLoop::Run() {
  while (!quit_ && Turn()) {
  }
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
  // Checked before every turn, so a condition that already holds returns true without turning.
  while (!done()) {
    if (quit_ || !Turn()) return false;
  }
  return true;
}

bool EventLoop::Turn(std::optional<std::uint32_t> max_wait) {
  const std::size_t handled = RunIo();
  RunTasks();
  FireDueTimers();
  PaintWindows();
  std::optional<std::uint32_t> wait = NextTimeout();
  if (max_wait) wait = wait ? std::min(*wait, *max_wait) : *max_wait;
  // Socket handlers that just ran may have given the caller what it waits for (RunUntil).
  if (handled != 0) wait = 0;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    // Tasks posted by the handlers and timers of this turn must not wait for the next event.
    if (!tasks_.empty()) wait = 0;
  }
  // A task or timer asked to quit: skip the wait; Run and RunUntil see quit_ and stop.
  if (quit_) return true;
  Event ev;
  WaitResult r = io_ ? io_->WaitEvent(host_, ev, wait) : host_.WaitEvent(ev, wait);
  if (r == WaitResult::kExhausted) return false;
  if (r == WaitResult::kEvent) {
    Dispatch(ev);
    for (int i = 1; i < kEventsPerTurn && !quit_; ++i) {
      // QueueDrained is reported only when the queue really ran empty, not when 64 events were
      // handled or a quit arrived.
      if (host_.WaitEvent(ev, 0) != WaitResult::kEvent) {
        activation_.QueueDrained();
        break;
      }
      Dispatch(ev);
    }
  } else {
    activation_.QueueDrained();
  }
  // The second pass handles what the dispatched events produced before the next turn waits.
  RunIo();
  RunTasks();
  FireDueTimers();
  return true;
}

void EventLoop::RunPending() {
  for (;;) {
    RunIo();
    RunTasks();
    FireDueTimers();
    Event ev;
    // Handles host events until none is queued; each pass runs only a bounded batch of socket
    // handlers.
    if (host_.WaitEvent(ev, 0) != WaitResult::kEvent) {
      activation_.QueueDrained();
      break;
    }
    Dispatch(ev);
  }
  RunTasks();
  PaintWindows();
}

void EventLoop::Dispatch(const Event& ev) {
  if (ev.type == EventType::kQuit) {
    quit_ = true;
    return;
  }
  // Wake events only end a wait; events for unknown window ids, including id 0, are dropped here.
  if (ev.type == EventType::kWake) return;
  Window* w = FindWindow(ev.window);
  if (!w) return;
  bool activated = false;
  // Activation is decided before the window handles the event, but its handler runs only
  // afterwards.
  if (ev.type == EventType::kWindowFocusGained) activated = activation_.FocusGained(ev.window);
  if (ev.type == EventType::kWindowFocusLost) activation_.FocusLost(ev.window, ev.focus_stays_in_app);
  // A modal window takes all input; the windows under it only repaint and move.
  if (Window* modal = TopModal(); modal && modal != w && modal->showing() && IsInput(ev.type)) return;
  w->HandleEvent(ev);
  if (activated && on_activate_) {
    // The handler may replace itself.
    const std::function<void()> handler = on_activate_;
    handler();
  }
}

void EventLoop::AddWindow(Window* w) { windows_.push_back(w); }

void EventLoop::RemoveWindow(Window* w) {
  // Called before the window leaves the lists, so activation tracking forgets its id; a window
  // still on the modal stack is taken off it too.
  activation_.WindowGone(w->host_window().id());
  std::erase(windows_, w);
  std::erase(modal_, w);
}

Window* EventLoop::FindWindow(std::uint32_t host_id) const {
  for (Window* w : windows_) {
    if (w->host_window().id() == host_id) return w;
  }
  return nullptr;
}

void EventLoop::PushModal(Window* w) { modal_.push_back(w); }

void EventLoop::PopModal(Window* w) {
  auto it = std::find(modal_.rbegin(), modal_.rend(), w);
  // Removes the latest push of `w`; std::next(it).base() is the forward iterator to the same
  // element. A window not on the stack leaves it unchanged.
  if (it != modal_.rend()) modal_.erase(std::next(it).base());
}

void EventLoop::PaintWindows() {
  for (Window* w : windows_) w->PaintIfDirty();
}

void Timer::Start(std::uint32_t interval_ms, bool repeat) {
  Stop();
  // Stop first, so a restart replaces the old loop timer instead of adding a second one.
  id_ = loop_.StartTimer(
      interval_ms,
      [this] {
        // Reads OnTimer when the timer fires, so it may be set or changed after Start; capturing
        // this holds because the destructor stops the timer.
        if (OnTimer) OnTimer();
      },
      repeat);
}

void Timer::Stop() {
  // running() also asks the loop, because a fired one-shot timer is erased there while id_ keeps
  // its value.
  if (id_ != 0) loop_.StopTimer(id_);
  id_ = 0;
}

}  // namespace brevlin::kit
