// Input as the hosts deliver it to the kit: one flat event record per OS event, in
// window-client coordinates plus the screen position (needed to move windows by dragging).
#pragma once

#include <cstdint>
#include <string>

namespace brevlin::kit {

enum class EventType {
  kNone,
  kMouseMove,
  kMouseDown,
  kMouseUp,
  kMouseWheel,
  kMouseLeave,
  kKeyDown,
  kKeyUp,
  kTextInput,    // committed text (typed characters, IME result)
  kTextEditing,  // IME composition text, not yet committed
  kWindowClose,  // the user asked to close the window
  kWindowExposed,
  kWindowMoved,
  kWindowFocusGained,
  kWindowFocusLost,
  kWindowMinimized,
  kWindowRestored,
  kWake,  // another thread posted work
  kQuit,  // the session ends (logout, SIGTERM)
};

enum class MouseButton { kNone, kLeft, kRight, kMiddle };

// Keys that widgets act on; printable keys are their lower-case ASCII code.
enum class Key : std::int32_t {
  kUnknown = 0,
  kBackspace = 8,
  kTab = 9,
  kEnter = 13,
  kEscape = 27,
  kSpace = 32,
  kA = 'a',
  kC = 'c',
  kV = 'v',
  kX = 'x',
  kDelete = 127,
  kLeft = 0x1000,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kF1,
  kF4,
};

constexpr Key KeyFromChar(char c) { return static_cast<Key>(c); }

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct Event {
  EventType type = EventType::kNone;
  std::uint32_t window = 0;  // host window id; 0 for application-wide events
  int x = 0;                 // client coordinates (mouse events)
  int y = 0;
  int screen_x = 0;  // screen coordinates of the mouse
  int screen_y = 0;
  MouseButton button = MouseButton::kNone;
  int clicks = 1;  // 2 for a double click
  int wheel = 0;   // positive: away from the user
  Key key = Key::kUnknown;
  Modifiers mods;
  std::string text;  // text input / composition (UTF-8)
  int cursor = 0;    // caret inside a composition, in characters
  // kWindowFocusLost: the focus goes to another window of this application. Only a
  // system that names the new holder with the loss (Windows) sets it.
  bool focus_stays_in_app = false;
};

}  // namespace brevlin::kit
