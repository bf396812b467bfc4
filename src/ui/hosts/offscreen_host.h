// A real host without a screen, for tests and benchmarks: windows are frames in memory,
// input is a queue that the test fills with synthesised events, and the loop's timers
// run on whatever clock the test gives the loop. Waiting on an empty queue does not
// block: it reports that no event can come, so loops end instead of hanging a test.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ui/kit/host.h"

namespace brevlin::kit {

class OffscreenHost;

class OffscreenWindow : public HostWindow {
 public:
  OffscreenWindow(OffscreenHost& host, std::uint32_t id, const WindowSpec& spec);
  ~OffscreenWindow() override;

  std::uint32_t id() const override { return id_; }
  void Present(const Image& frame, Rect dirty) override;
  void SetVisible(bool visible) override { visible_ = visible; }
  void SetBounds(Rect screen) override { bounds_ = screen; }
  Rect Bounds() const override { return bounds_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  void Minimize() override { minimized_ = true; }
  void Raise() override;
  void SetTopMost(bool t) override { top_most_ = t; }
  void SetTextInput(std::optional<Rect> area) override { text_input_ = area; }
  void SetMouseCapture(bool c) override { captured_ = c; }
  void SetShape(const WindowShape* shape) override;

  // What a test inspects.
  const Image& screen() const { return screen_; }  // the last presented frame
  bool visible() const { return visible_; }
  bool minimized() const { return minimized_; }
  bool top_most() const { return top_most_; }
  bool captured() const { return captured_; }
  const std::string& title() const { return title_; }
  const std::optional<Rect>& text_input() const { return text_input_; }
  int presents() const { return presents_; }
  Rect last_dirty() const { return last_dirty_; }
  // The cut the window was last given; empty while it is a rectangle.
  const std::optional<WindowShape>& shape() const { return shape_; }
  int shapes_set() const { return shapes_set_; }

 private:
  OffscreenHost& host_;
  std::uint32_t id_;
  Rect bounds_;
  std::string title_;
  bool visible_ = false;
  bool minimized_ = false;
  bool top_most_ = false;
  bool captured_ = false;
  std::optional<Rect> text_input_;
  Image screen_;
  int presents_ = 0;
  Rect last_dirty_;
  std::optional<WindowShape> shape_;
  int shapes_set_ = 0;
};

class OffscreenHost : public Host {
 public:
  explicit OffscreenHost(Size screen = {1024, 768});

  std::unique_ptr<HostWindow> NewWindow(const WindowSpec& spec) override;
  WaitResult WaitEvent(Event& out, std::optional<std::uint32_t> timeout_ms) override;
  void Wake() override {}
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::vector<DisplayMode> DisplayModes() override;
  DisplayMode DesktopMode() override { return {screen_.width, screen_.height, 32, 60}; }

  // Test controls.
  void Post(const Event& ev) { queue_.push_back(ev); }
  std::size_t pending() const { return queue_.size(); }
  OffscreenWindow* Find(std::uint32_t id) const;
  std::uint32_t raised_last() const { return raised_last_; }
  // The windows from the bottom of the stack to the top: a new window starts on top, a
  // raise puts it there again.
  const std::vector<std::uint32_t>& stacking() const { return stacking_; }
  // The window that holds the input focus (a raise gives it); 0 for none of ours.
  std::uint32_t focused() const { return focused_; }
  // With this on, every move of the focus is queued as the loss and the gain a window
  // system reports, so the loop sees the focus events its own raises cause.
  void SetFocusEvents(bool on) { focus_events_ = on; }
  // The focus goes to `window` (0: to another program), as a click of the user moves it.
  void MoveFocus(std::uint32_t window);

  // Synthesised input for one window, in client coordinates; the screen position
  // follows from the window's position.
  void MouseMove(std::uint32_t window, Point p);
  void MouseDown(std::uint32_t window, Point p, MouseButton b = MouseButton::kLeft, int clicks = 1);
  void MouseUp(std::uint32_t window, Point p, MouseButton b = MouseButton::kLeft);
  void Click(std::uint32_t window, Point p, MouseButton b = MouseButton::kLeft);
  void Wheel(std::uint32_t window, Point p, int delta);
  void Key(std::uint32_t window, kit::Key key, Modifiers mods = {});
  void Text(std::uint32_t window, const std::string& utf8);
  void Compose(std::uint32_t window, const std::string& utf8, int cursor);
  void CloseRequest(std::uint32_t window);

 private:
  friend class OffscreenWindow;
  Event MouseEvent(EventType type, std::uint32_t window, Point p, MouseButton b);

  Size screen_;
  std::uint32_t next_id_ = 1;
  std::deque<Event> queue_;
  std::string clipboard_;
  std::map<std::uint32_t, OffscreenWindow*> windows_;
  std::uint32_t raised_last_ = 0;
  std::vector<std::uint32_t> stacking_;
  std::uint32_t focused_ = 0;
  bool focus_events_ = false;
};

}  // namespace brevlin::kit
