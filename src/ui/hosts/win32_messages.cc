// Window messages to kit events, on the message thread.
// windows.h first (through the internal header): windowsx.h builds on it.
#include "ui/hosts/win32_host_internal.h"

#include <windowsx.h>
#include "ui/kit/utf8.h"

namespace brevlin::platform {

namespace {

using kit::Event;
using kit::EventType;
using kit::Key;
using kit::MouseButton;

Key MapVirtualKey(WPARAM vk) {
  switch (vk) {
    case VK_BACK:
      return Key::kBackspace;
    case VK_TAB:
      return Key::kTab;
    case VK_RETURN:
      return Key::kEnter;
    case VK_ESCAPE:
      return Key::kEscape;
    case VK_SPACE:
      return Key::kSpace;
    case VK_DELETE:
      return Key::kDelete;
    case VK_LEFT:
      return Key::kLeft;
    case VK_RIGHT:
      return Key::kRight;
    case VK_UP:
      return Key::kUp;
    case VK_DOWN:
      return Key::kDown;
    case VK_HOME:
      return Key::kHome;
    case VK_END:
      return Key::kEnd;
    case VK_PRIOR:
      return Key::kPageUp;
    case VK_NEXT:
      return Key::kPageDown;
    case VK_INSERT:
      return Key::kInsert;
    case VK_F1:
      return Key::kF1;
    case VK_F4:
      return Key::kF4;
    default:
      // Letters and digits: the virtual key is the upper-case character.
      if (vk >= 'A' && vk <= 'Z') return static_cast<Key>(vk - 'A' + 'a');
      if (vk >= '0' && vk <= '9') return static_cast<Key>(vk);
      return Key::kUnknown;
  }
}

kit::Modifiers CurrentModifiers() {
  auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  return {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU)};
}

Event MouseEvent(EventType type, Win32Window::State& w, HWND hwnd, POINT client) {
  Event ev;
  ev.type = type;
  ev.window = w.id;
  ev.x = client.x;
  ev.y = client.y;
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  ev.screen_x = screen.x;
  ev.screen_y = screen.y;
  ev.mods = CurrentModifiers();
  return ev;
}

POINT ClientPoint(LPARAM lp) { return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// One UTF-16 unit of WM_CHAR or WM_IME_CHAR: characters outside the basic plane come as
// two messages, the high surrogate first. Control characters are keys, not text.
void TakeCharacter(Win32Host::Impl& host, Win32Window::State& w, wchar_t unit) {
  char32_t cp = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    w.high_surrogate = unit;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (w.high_surrogate == 0) return;  // a low half without its high half: nothing to make of it
    cp = 0x10000 + ((static_cast<char32_t>(w.high_surrogate) - 0xD800) << 10) + (unit - 0xDC00);
  }
  w.high_surrogate = 0;
  if (cp < 0x20 || cp == 0x7F || !w.text_input) return;
  Event ev;
  ev.type = EventType::kTextInput;
  ev.window = w.id;
  kit::AppendUtf8(ev.text, cp);
  host.Push(std::move(ev));
}

// The button messages; with CS_DBLCLKS the second press of a double click comes as
// WM_xBUTTONDBLCLK instead of WM_xBUTTONDOWN.
struct ButtonMessage {
  UINT msg;
  EventType type;
  MouseButton button;
  int clicks;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, EventType::kMouseDown, MouseButton::kLeft, 1},
    {WM_LBUTTONDBLCLK, EventType::kMouseDown, MouseButton::kLeft, 2},
    {WM_LBUTTONUP, EventType::kMouseUp, MouseButton::kLeft, 1},
    {WM_RBUTTONDOWN, EventType::kMouseDown, MouseButton::kRight, 1},
    {WM_RBUTTONDBLCLK, EventType::kMouseDown, MouseButton::kRight, 2},
    {WM_RBUTTONUP, EventType::kMouseUp, MouseButton::kRight, 1},
    {WM_MBUTTONDOWN, EventType::kMouseDown, MouseButton::kMiddle, 1},
    {WM_MBUTTONDBLCLK, EventType::kMouseDown, MouseButton::kMiddle, 2},
    {WM_MBUTTONUP, EventType::kMouseUp, MouseButton::kMiddle, 1},
};

// Queues the event of a button message; false when `msg` is none.
bool TakeButton(Win32Host::Impl& host, Win32Window::State& w, HWND hwnd, UINT msg, LPARAM lp) {
  for (const ButtonMessage& b : kButtonMessages) {
    if (b.msg != msg) continue;
    Event ev = MouseEvent(b.type, w, hwnd, ClientPoint(lp));
    ev.button = b.button;
    ev.clicks = b.clicks;
    host.Push(std::move(ev));
    return true;
  }
  return false;
}

void Simple(Win32Host::Impl& host, Win32Window::State& w, EventType type) {
  Event ev;
  ev.type = type;
  ev.window = w.id;
  host.Push(std::move(ev));
}

}  // namespace

LRESULT HandleWindowMessage(Win32Host::Impl& host, Win32Window::State& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (TakeButton(host, w, hwnd, msg, lp)) return 0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      {
        std::lock_guard lock(w.frame_mutex);
        if (!w.frame.empty()) {
          BITMAPINFO bi{};
          bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
          bi.bmiHeader.biWidth = w.frame.width();
          bi.bmiHeader.biHeight = -w.frame.height();  // top-down, as the kit's rows are
          bi.bmiHeader.biPlanes = 1;
          bi.bmiHeader.biBitCount = 32;
          bi.bmiHeader.biCompression = BI_RGB;
          SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w.frame.width()), static_cast<DWORD>(w.frame.height()), 0, 0,
                            0, static_cast<UINT>(w.frame.height()), w.frame.data(), &bi, DIB_RGB_COLORS);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the frame covers everything: erasing first would only flicker
    case WM_MOUSEMOVE:
      if (!w.tracking_leave) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd, 0};
        w.tracking_leave = TrackMouseEvent(&t) != FALSE;
      }
      host.Push(MouseEvent(EventType::kMouseMove, w, hwnd, ClientPoint(lp)));
      return 0;
    case WM_MOUSELEAVE:
      w.tracking_leave = false;
      Simple(host, w, EventType::kMouseLeave);
      return 0;
    case WM_MOUSEWHEEL: {
      // Fine-grained wheels send parts of a notch: they add up until a whole one is there.
      w.wheel_rest += GET_WHEEL_DELTA_WPARAM(wp);
      const int notches = w.wheel_rest / WHEEL_DELTA;
      if (notches == 0) return 0;
      w.wheel_rest -= notches * WHEEL_DELTA;
      POINT p = ClientPoint(lp);  // the wheel reports screen coordinates
      ScreenToClient(hwnd, &p);
      Event ev = MouseEvent(EventType::kMouseWheel, w, hwnd, p);
      ev.wheel = notches;
      host.Push(std::move(ev));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const Key key = MapVirtualKey(wp);
      if (key != Key::kUnknown) {
        Event ev;
        ev.type = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? EventType::kKeyDown : EventType::kKeyUp;
        ev.window = w.id;
        ev.key = key;
        ev.mods = CurrentModifiers();
        host.Push(std::move(ev));
      }
      // The system keys keep their meaning (Alt+F4 closes, Alt+Space opens the menu).
      if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) break;
      return 0;
    }
    case WM_CHAR:
      TakeCharacter(host, w, static_cast<wchar_t>(wp));
      return 0;
    case WM_IME_CHAR:
      // Handled here, not by the default procedure, which would send the same character
      // again as WM_CHAR.
      TakeCharacter(host, w, static_cast<wchar_t>(wp));
      return 0;
    case WM_CLOSE:
      Simple(host, w, EventType::kWindowClose);
      return 0;
    case WM_MOVE: {
      Event ev;
      ev.type = EventType::kWindowMoved;
      ev.window = w.id;
      ev.x = GET_X_LPARAM(lp);  // the client area's screen position
      ev.y = GET_Y_LPARAM(lp);
      // A minimised window is parked where the system keeps icons (-32000 on Windows);
      // the place it returns to is reported again on restoring, before WM_SIZE.
      if (!IsIconic(hwnd)) host.Push(std::move(ev));
      return 0;
    }
    case WM_SIZE:
      if (wp == SIZE_MINIMIZED) {
        w.minimized = true;
        Simple(host, w, EventType::kWindowMinimized);
      } else if (w.minimized) {
        w.minimized = false;
        Simple(host, w, EventType::kWindowRestored);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        // The window that becomes active comes with the loss: one of ours (they all live
        // on this thread) means a switch inside the launcher, not a deactivation.
        Event ev;
        ev.type = EventType::kWindowFocusLost;
        ev.window = w.id;
        const HWND next = reinterpret_cast<HWND>(lp);
        ev.focus_stays_in_app = next != nullptr && GetWindowThreadProcessId(next, nullptr) == GetCurrentThreadId();
        host.Push(std::move(ev));
      } else {
        Simple(host, w, EventType::kWindowFocusGained);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace brevlin::platform
