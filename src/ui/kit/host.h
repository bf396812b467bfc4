// The seam between the kit and a window system. A host creates native windows, shows
// finished frames in them and hands over input as an event queue; the kit does all the
// drawing, layout and behaviour. Hosts: the offscreen host (tests, portable), the SDL2
// host (Linux) and the Win32 host, all in ui/hosts. Keep this narrow so each host stays
// small.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/event.h"
#include "ui/kit/geometry.h"
#include "ui/kit/image.h"
#include "ui/kit/window_shape.h"

namespace brevlin::kit {

struct WindowSpec {
  std::string title;
  Rect bounds;  // screen position and client size
  bool borderless = true;
  bool top_most = false;
  bool centered = false;  // ignore bounds.x/y and centre on the screen
  // The class the window system files the window under, for programs that look for it
  // (Win32); empty: the host's own. Hosts without window classes ignore it.
  std::string system_class;
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int refresh_hz = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class HostWindow {
 public:
  virtual ~HostWindow() = default;
  virtual std::uint32_t id() const = 0;

  // Shows a finished frame (the window's client size); only `dirty` changed since the
  // last one, so hosts may copy just that part.
  virtual void Present(const Image& frame, Rect dirty) = 0;

  virtual void SetVisible(bool visible) = 0;
  virtual void SetBounds(Rect screen) = 0;  // position and client size
  virtual Rect Bounds() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void Minimize() = 0;
  virtual void Raise() = 0;  // bring to the front and take the focus
  virtual void SetTopMost(bool top_most) = 0;
  // Text input on (with the rectangle the IME should avoid, in client coordinates) or off.
  virtual void SetTextInput(std::optional<Rect> caret_area) = 0;
  // Keep delivering mouse events to this window while a button is held outside it.
  virtual void SetMouseCapture(bool capture) = 0;
  // Cuts the window to the solid part of `shape` (client coordinates): the rest shows
  // and takes the mouse for what lies behind. Null makes it a rectangle again. A host
  // that cannot cut windows leaves them rectangles.
  virtual void SetShape(const WindowShape* /*shape*/) {}
};

enum class WaitResult { kEvent, kTimeout, kExhausted };

// How a loop that sleeps in an io_context rather than in WaitEvent (see io_driver.h)
// learns that this host has input.
struct InputWatch {
  // Turns readable when the window system has input for the host (the display
  // connection); -1 when there is nothing to watch.
  int descriptor = -1;
  // Set when input can arrive that neither the descriptor nor a wake announces: the loop
  // looks again at least this often (milliseconds).
  std::optional<std::uint32_t> recheck_ms;
};

class Host {
 public:
  virtual ~Host() = default;

  // A new window, hidden until SetVisible(true).
  virtual std::unique_ptr<HostWindow> NewWindow(const WindowSpec& spec) = 0;

  // Waits for the next event, at most `timeout_ms` (forever when empty). kExhausted means
  // no event can ever come (an offscreen host with an empty queue waiting forever).
  virtual WaitResult WaitEvent(Event& out, std::optional<std::uint32_t> timeout_ms) = 0;
  // Makes a WaitEvent in progress return. Safe from any thread.
  virtual void Wake() = 0;
  // What announces input while the loop sleeps elsewhere. The default suits a host whose
  // input is queued only by calls made on the loop's thread.
  virtual InputWatch Input() { return {}; }
  // For a host whose input is queued by a thread of its own: it calls `notify` from that
  // thread after each event it queues, so that a loop sleeping elsewhere wakes up. Empty
  // stops the calls; once this returns, the old `notify` is no longer running.
  virtual void SetInputNotify(std::function<void()> /*notify*/) {}

  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::vector<DisplayMode> DisplayModes() = 0;
  virtual DisplayMode DesktopMode() = 0;
};

}  // namespace brevlin::kit
