#include "ui/hosts/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "ui/hosts/x11_descriptor.h"
#include "ui/hosts/x11_shape.h"

namespace brevlin::platform {

namespace {

using kit::Event;
using kit::EventType;
using kit::Key;
using kit::MouseButton;
using kit::Rect;

class SdlWindow : public kit::HostWindow {
 public:
  explicit SdlWindow(SDL_Window* w) : window_(w) {}
  ~SdlWindow() override { SDL_DestroyWindow(window_); }

  std::uint32_t id() const override { return SDL_GetWindowID(window_); }

  void Present(const kit::Image& frame, Rect dirty) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    dirty = dirty.Intersect({0, 0, std::min(frame.width(), surface->w), std::min(frame.height(), surface->h)});
    if (dirty.Empty()) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* src = reinterpret_cast<const std::uint8_t*>(frame.row(dirty.y) + dirty.x);
    auto* dst = static_cast<std::uint8_t*>(surface->pixels) + dirty.y * surface->pitch +
                dirty.x * surface->format->BytesPerPixel;
    const int src_pitch = frame.width() * static_cast<int>(sizeof(kit::Pixel));
    const Uint32 f = surface->format->format;
    if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) {
      // The kit's own layout: plain row copies.
      for (int y = 0; y < dirty.height; ++y) {
        std::memcpy(dst + y * surface->pitch, src + y * src_pitch, static_cast<std::size_t>(dirty.width) * 4);
      }
    } else {
      SDL_ConvertPixels(dirty.width, dirty.height, SDL_PIXELFORMAT_ARGB8888, src, src_pitch, f, dst, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect r{dirty.x, dirty.y, dirty.width, dirty.height};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }

  void SetVisible(bool visible) override {
    if (visible) {
      SDL_ShowWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }

  void SetBounds(Rect r) override {
    Rect now = Bounds();
    if (now.x != r.x || now.y != r.y) SDL_SetWindowPosition(window_, r.x, r.y);
    if (now.width != r.width || now.height != r.height) SDL_SetWindowSize(window_, r.width, r.height);
  }

  Rect Bounds() const override {
    Rect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
  }

  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void Minimize() override { SDL_MinimizeWindow(window_); }
  void Raise() override {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    // A raise only asks a window manager for the focus; without one (a bare X server)
    // nobody would hand it over, and typing would go to the window under the mouse.
    SDL_SetWindowInputFocus(window_);
  }
  void SetTopMost(bool t) override { SDL_SetWindowAlwaysOnTop(window_, t ? SDL_TRUE : SDL_FALSE); }

  void SetTextInput(std::optional<Rect> area) override {
    if (area) {
      SDL_Rect r{area->x, area->y, area->width, area->height};
      SDL_SetTextInputRect(&r);
      if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
      SDL_StopTextInput();
    }
  }

  void SetMouseCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
  void SetShape(const kit::WindowShape* shape) override { X11SetShape(window_, shape); }

  SDL_Window* sdl() const { return window_; }

 private:
  SDL_Window* window_;
};

Key MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return Key::kBackspace;
    case SDLK_TAB:
      return Key::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::kEnter;
    case SDLK_ESCAPE:
      return Key::kEscape;
    case SDLK_SPACE:
      return Key::kSpace;
    case SDLK_DELETE:
      return Key::kDelete;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    case SDLK_UP:
      return Key::kUp;
    case SDLK_DOWN:
      return Key::kDown;
    case SDLK_HOME:
      return Key::kHome;
    case SDLK_END:
      return Key::kEnd;
    case SDLK_PAGEUP:
      return Key::kPageUp;
    case SDLK_PAGEDOWN:
      return Key::kPageDown;
    case SDLK_INSERT:
      return Key::kInsert;
    case SDLK_F1:
      return Key::kF1;
    case SDLK_F4:
      return Key::kF4;
    default:
      if (k >= 'a' && k <= 'z') return static_cast<Key>(k);
      if (k >= '0' && k <= '9') return static_cast<Key>(k);
      return Key::kUnknown;
  }
}

MouseButton MapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
      return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kNone;
  }
}

kit::Modifiers MapMods(Uint16 m) { return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_ALT) != 0}; }

int BitsPerPixel(Uint32 format) {
  // A 32-bit mode with unused alpha (XRGB) counts as 32 bits, as Windows reports it.
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

// How often a loop sleeping outside SDL looks for input that it cannot watch (a video
// driver other than X11): short enough for input to feel immediate.
constexpr std::uint32_t kRecheckUnwatchedMs = 10;

}  // namespace

struct SdlHost::Impl {
  Uint32 wake_event = 0;
  std::optional<kit::InputWatch> input;  // known once the first window exists
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

namespace {

// SDL takes its offscreen driver when it cannot reach the display at that moment (an X
// server that has not yet taken earlier connections refuses a new one with EAGAIN), and
// the launcher would then run with windows nobody sees. Unless that driver was asked
// for, SDL is started again a few times; then there is no display.
bool OnAnUnseenDriver() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool InitVideo(std::string* error) {
  constexpr int kTries = 5;
  for (int attempt = 1;; ++attempt) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    if (!OnAnUnseenDriver()) return true;
    SDL_Quit();
    if (attempt == kTries) {
      if (error) *error = "no display answers";
      return false;
    }
    SDL_Delay(static_cast<Uint32>(20 * attempt));
  }
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(std::string* error) {
  // Let the IME draw its own candidate window; composition text comes to us as
  // editing events.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window surface is filled by the CPU; without this SDL backs it with an OpenGL
  // renderer, which loads the GL driver for nothing (and crashes Mesa under ASan).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click on a window of ours that is not active both activates it and presses what it
  // hits, as on Windows; SDL would otherwise drop a press that comes within 10 ms of the
  // window getting the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!InitVideo(error)) return nullptr;
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->impl_->wake_event = SDL_RegisterEvents(1);
  SDL_StopTextInput();  // on only while an edit box has the focus
  return host;
}

SdlHost::~SdlHost() { SDL_Quit(); }

std::unique_ptr<kit::HostWindow> SdlHost::NewWindow(const kit::WindowSpec& spec) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (spec.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (spec.top_most) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  int x = spec.centered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : spec.bounds.x;
  int y = spec.centered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : spec.bounds.y;
  SDL_Window* w = SDL_CreateWindow(spec.title.c_str(), x, y, std::max(1, spec.bounds.width),
                                   std::max(1, spec.bounds.height), flags);
  if (!w) throw std::runtime_error(std::string("cannot create a window: ") + SDL_GetError());
  if (!impl_->input) {
    kit::InputWatch input;
    input.descriptor = X11ConnectionDescriptor(w);
    if (input.descriptor < 0) input.recheck_ms = kRecheckUnwatchedMs;
    impl_->input = input;
  }
  return std::make_unique<SdlWindow>(w);
}

namespace {

bool Translate(const SDL_Event& e, Uint32 wake, Event& out) {
  out = Event{};
  auto mouse_at = [&](Uint32 window, int x, int y) {
    out.window = window;
    out.x = x;
    out.y = y;
    // Asked from the display server: while a window is being dragged, the position SDL
    // last heard for it lags behind, and window position + local point would jitter.
    SDL_GetGlobalMouseState(&out.screen_x, &out.screen_y);
    out.mods = MapMods(static_cast<Uint16>(SDL_GetModState()));
  };
  switch (e.type) {
    case SDL_QUIT:
      out.type = EventType::kQuit;
      return true;
    case SDL_MOUSEMOTION:
      out.type = EventType::kMouseMove;
      mouse_at(e.motion.windowID, e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::kMouseDown : EventType::kMouseUp;
      mouse_at(e.button.windowID, e.button.x, e.button.y);
      out.button = MapButton(e.button.button);
      out.clicks = e.button.clicks;
      return out.button != MouseButton::kNone;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      out.type = EventType::kMouseWheel;
      mouse_at(e.wheel.windowID, x, y);
      out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return out.wheel != 0;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? EventType::kKeyDown : EventType::kKeyUp;
      out.window = e.key.windowID;
      out.key = MapKey(e.key.keysym.sym);
      out.mods = MapMods(e.key.keysym.mod);
      return out.key != Key::kUnknown;
    case SDL_TEXTINPUT:
      out.type = EventType::kTextInput;
      out.window = e.text.windowID;
      out.text = e.text.text;
      return true;
    case SDL_TEXTEDITING:
      out.type = EventType::kTextEditing;
      out.window = e.edit.windowID;
      out.text = e.edit.text;
      out.cursor = e.edit.start;
      return true;
    case SDL_WINDOWEVENT:
      out.window = e.window.windowID;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.type = EventType::kWindowClose;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.type = EventType::kWindowExposed;
          return true;
        case SDL_WINDOWEVENT_MOVED:
          out.type = EventType::kWindowMoved;
          out.x = e.window.data1;
          out.y = e.window.data2;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.type = EventType::kWindowFocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.type = EventType::kWindowFocusLost;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.type = EventType::kWindowMinimized;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          out.type = EventType::kWindowRestored;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          out.type = EventType::kMouseLeave;
          return true;
        default:
          return false;
      }
    default:
      if (e.type == wake) {
        out.type = EventType::kWake;
        return true;
      }
      return false;
  }
}

}  // namespace

kit::WaitResult SdlHost::WaitEvent(Event& out, std::optional<std::uint32_t> timeout_ms) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Event e;
    int got = 0;
    if (!timeout_ms) {
      got = SDL_WaitEvent(&e);
    } else {
      Uint32 spent = SDL_GetTicks() - start;
      if (spent >= *timeout_ms && *timeout_ms != 0) return kit::WaitResult::kTimeout;
      got = *timeout_ms == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(*timeout_ms - spent));
    }
    if (!got) return kit::WaitResult::kTimeout;
    if (Translate(e, impl_->wake_event, out)) return kit::WaitResult::kEvent;
    if (timeout_ms == 0u) continue;  // keep polling what is queued
  }
}

void SdlHost::Wake() {
  SDL_Event e{};
  e.type = impl_->wake_event;
  SDL_PushEvent(&e);
}

kit::InputWatch SdlHost::Input() { return impl_->input.value_or(kit::InputWatch{}); }

std::string SdlHost::ClipboardText() {
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlHost::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::vector<kit::DisplayMode> SdlHost::DisplayModes() {
  std::vector<kit::DisplayMode> modes;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    kit::DisplayMode d{m.w, m.h, BitsPerPixel(m.format), m.refresh_rate};
    if (std::find(modes.begin(), modes.end(), d) == modes.end()) modes.push_back(d);
  }
  return modes;
}

kit::DisplayMode SdlHost::DesktopMode() {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {};
  return {m.w, m.h, BitsPerPixel(m.format), m.refresh_rate};
}

std::optional<kit::Image> SdlHost::Capture(std::uint32_t window_id) {
  SDL_Window* w = SDL_GetWindowFromID(window_id);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return std::nullopt;
  kit::Image img(s->w, s->h);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, img.data(), s->w * 4);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // The surface has no alpha worth keeping: what the window shows is opaque.
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) img.row(y)[x] |= 0xFF000000u;
  }
  return img;
}

}  // namespace brevlin::platform
