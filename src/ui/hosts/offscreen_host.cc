/*
 * Implements the host that has no screen. Each OffscreenWindow registers with its host by id when
 * it is constructed and removes itself when it is destroyed, while the host keeps the stacking
 * order and the focus that raises change. A presented frame is copied into the window's own image,
 * and shapes and counts are recorded for inspection. Every input helper builds an Event and
 * appends it to a queue, which WaitEvent drains first in, first out.
 */
#include "ui/hosts/offscreen_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace brevlin::kit {

OffscreenWindow::OffscreenWindow(OffscreenHost& host, std::uint32_t id, const WindowSpec& spec)
    : host_(host), id_(id), bounds_(spec.bounds), title_(spec.title), top_most_(spec.top_most) {
  if (spec.centered) {
    // Centring uses the host's screen size: a 385×161 window on a 1024×768 screen lands at (319,
    // 303).
    bounds_.x = (host.screen_.width - bounds_.width) / 2;
    bounds_.y = (host.screen_.height - bounds_.height) / 2;
  }
  host_.windows_[id_] = this;
  host_.stacking_.push_back(id_);
}

OffscreenWindow::~OffscreenWindow() {
  host_.windows_.erase(id_);
  std::erase(host_.stacking_, id_);
  // Destroying the focused window leaves no window focused, and no focus-loss event is queued for
  // it.
  if (host_.focused_ == id_) host_.focused_ = 0;
}

void OffscreenWindow::Present(const Image& frame, Rect dirty) {
  // A frame of a new size replaces the stored image whole; otherwise only the dirty rectangle's
  // rows are copied, so that rectangle must lie inside both images.
  if (screen_.width() != frame.width() || screen_.height() != frame.height()) {
    screen_ = frame;
  } else {
    for (int y = dirty.y; y < dirty.Bottom(); ++y) {
      std::memcpy(screen_.row(y) + dirty.x, frame.row(y) + dirty.x, sizeof(Pixel) * dirty.width);
    }
  }
  ++presents_;
  last_dirty_ = dirty;
}

void OffscreenWindow::SetShape(const WindowShape* shape) {
  // A null shape turns the window back into a plain rectangle; the counter rises on every call,
  // including repeated ones.
  shape_.reset();
  if (shape) shape_ = *shape;
  ++shapes_set_;
}

void OffscreenWindow::Raise() {
  minimized_ = false;
  host_.raised_last_ = id_;
  // Erasing and then appending moves the id to the end of stacking_, which is the top.
  std::erase(host_.stacking_, id_);
  host_.stacking_.push_back(id_);
  host_.MoveFocus(id_);
}

OffscreenHost::OffscreenHost(Size screen) : screen_(screen) {}

std::unique_ptr<HostWindow> OffscreenHost::NewWindow(const WindowSpec& spec) {
  return std::make_unique<OffscreenWindow>(*this, next_id_++, spec);
}

WaitResult OffscreenHost::WaitEvent(Event& out, std::optional<std::uint32_t> timeout_ms) {
  if (!queue_.empty()) {
    out = std::move(queue_.front());
    queue_.pop_front();
    return WaitResult::kEvent;
  }
  // With an empty queue, a zero timeout is reported as a plain timeout; any other wait, including
  // an unbounded one, returns kExhausted at once instead of blocking.
  return timeout_ms == 0u ? WaitResult::kTimeout : WaitResult::kExhausted;
}

std::vector<DisplayMode> OffscreenHost::DisplayModes() { return {DesktopMode(), {800, 600, 32, 60}}; }

void OffscreenHost::MoveFocus(std::uint32_t window) {
  const std::uint32_t old = std::exchange(focused_, window);
  // The focus changes even while events are off. With events on, a move to the same window queues
  // nothing, and a loss is queued before the gain.
  if (!focus_events_ || old == window) return;
  Event ev;
  if (old != 0) {
    ev.type = EventType::kWindowFocusLost;
    ev.window = old;
    Post(ev);
  }
  if (window != 0) {
    ev.type = EventType::kWindowFocusGained;
    ev.window = window;
    Post(ev);
  }
}

OffscreenWindow* OffscreenHost::Find(std::uint32_t id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second;
}

Event OffscreenHost::MouseEvent(EventType type, std::uint32_t window, Point p, MouseButton b) {
  Event ev;
  ev.type = type;
  ev.window = window;
  ev.x = p.x;
  ev.y = p.y;
  Point origin;
  // An unknown window id leaves origin default-constructed instead of taking a window position.
  if (OffscreenWindow* w = Find(window)) origin = w->Bounds().Origin();
  ev.screen_x = origin.x + p.x;
  ev.screen_y = origin.y + p.y;
  ev.button = b;
  return ev;
}

void OffscreenHost::MouseMove(std::uint32_t window, Point p) {
  Post(MouseEvent(EventType::kMouseMove, window, p, MouseButton::kNone));
}

void OffscreenHost::MouseDown(std::uint32_t window, Point p, MouseButton b, int clicks) {
  Event ev = MouseEvent(EventType::kMouseDown, window, p, b);
  ev.clicks = clicks;
  Post(ev);
}

void OffscreenHost::MouseUp(std::uint32_t window, Point p, MouseButton b) {
  Post(MouseEvent(EventType::kMouseUp, window, p, b));
}

void OffscreenHost::Click(std::uint32_t window, Point p, MouseButton b) {
  // A click is three queued events: a move to the point, then a press and a release with the same
  // button.
  MouseMove(window, p);
  MouseDown(window, p, b);
  MouseUp(window, p, b);
}

void OffscreenHost::Wheel(std::uint32_t window, Point p, int delta) {
  Event ev = MouseEvent(EventType::kMouseWheel, window, p, MouseButton::kNone);
  ev.wheel = delta;
  Post(ev);
}

namespace {

Event WindowEvent(EventType type, std::uint32_t window, std::string text = {}) {
  Event ev;
  ev.type = type;
  ev.window = window;
  ev.text = std::move(text);
  return ev;
}

}  // namespace

void OffscreenHost::Key(std::uint32_t window, kit::Key key, Modifiers mods) {
  Event ev = WindowEvent(EventType::kKeyDown, window);
  ev.key = key;
  ev.mods = mods;
  Post(ev);
  // The same event is queued again as the release, so every Key call yields a key-down followed by
  // a key-up.
  ev.type = EventType::kKeyUp;
  Post(ev);
}

void OffscreenHost::Text(std::uint32_t window, const std::string& utf8) {
  Post(WindowEvent(EventType::kTextInput, window, utf8));
}

void OffscreenHost::Compose(std::uint32_t window, const std::string& utf8, int cursor) {
  Event ev = WindowEvent(EventType::kTextEditing, window, utf8);
  ev.cursor = cursor;
  Post(ev);
}

void OffscreenHost::CloseRequest(std::uint32_t window) { Post(WindowEvent(EventType::kWindowClose, window)); }

}  // namespace brevlin::kit
