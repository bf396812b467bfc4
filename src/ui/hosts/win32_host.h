// The Win32 window host: native windows that show the kit's frames through GDI, the
// message queue as the kit's input (mouse, keys, UTF-16 characters and IME results as
// UTF-8 text), the clipboard, the display modes, and layered windows with per-pixel
// alpha (the backdrop).
//
// The windows live on a message thread of their own. The main thread sleeps either here
// (WaitEvent) or in the io_context of the kit's loop, and an IOCP wait cannot also wait
// on a message queue; so the message thread turns messages into kit events, queues them
// and wakes whichever wait the main thread is in (SetInputNotify). Every call that a
// window's own thread must make (capture, focus, IME, clipboard, z-order) is sent to the
// message thread and runs there synchronously.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/host.h"

namespace brevlin::platform {

class Win32Host;

class Win32Window : public kit::HostWindow {
 public:
  struct State;
  Win32Window(Win32Host& host, std::unique_ptr<State> state);
  ~Win32Window() override;

  std::uint32_t id() const override;
  void Present(const kit::Image& frame, kit::Rect dirty) override;
  void SetVisible(bool visible) override;
  void SetBounds(kit::Rect screen) override;
  kit::Rect Bounds() const override;
  void SetTitle(const std::string& title) override;
  void Minimize() override;
  void Raise() override;
  void SetTopMost(bool top_most) override;
  void SetTextInput(std::optional<kit::Rect> caret_area) override;
  void SetMouseCapture(bool capture) override;
  // Cut with a window region (win32_shape.cc).
  void SetShape(const kit::WindowShape* shape) override;

  // Turns the window into a layered window that shows `picture` (premultiplied alpha) at
  // the window's position and the picture's size: pixels with alpha 0 are transparent
  // and let the mouse through. Later Present calls are ignored. False when the system
  // refuses (a display without 32-bit colour).
  bool ShowLayered(const kit::Image& picture);

  // The window handle (HWND), for code that talks to the window system directly.
  void* native_handle() const;

 private:
  Win32Host& host_;
  std::unique_ptr<State> state_;
};

class Win32Host : public kit::Host {
 public:
  // Starts the message thread; null with *error when it cannot make windows.
  static std::unique_ptr<Win32Host> Create(std::string* error);
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  std::unique_ptr<kit::HostWindow> NewWindow(const kit::WindowSpec& spec) override;
  kit::WaitResult WaitEvent(kit::Event& out, std::optional<std::uint32_t> timeout_ms) override;
  void Wake() override;
  void SetInputNotify(std::function<void()> notify) override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  std::vector<kit::DisplayMode> DisplayModes() override;
  kit::DisplayMode DesktopMode() override;

  // What a window's client area holds (screenshots), read through the window's own DC;
  // a layered window's picture is not there.
  std::optional<kit::Image> Capture(std::uint32_t window_id);

  // Runs `fn` on the message thread and returns when it is done.
  void RunOnMessageThread(const std::function<void()>& fn);

  struct Impl;

 private:
  friend class Win32Window;
  Win32Host();
  std::unique_ptr<Impl> impl_;
};

}  // namespace brevlin::platform
