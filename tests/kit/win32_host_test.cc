// The Win32 host with real windows (under Wine on Xvfb in CI): window messages, posted or
// sent as the system would, reach the kit's widgets while the loop sleeps in an
// io_context; frames reach the screen; the clipboard, the display modes, top-most,
// dragging and layered windows work; a window that keys out a colour is cut there.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include "platform/clock.h"
#include "support/keyed_window.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/win32_host.h"
#include "ui/kit/button.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/label.h"
#include "ui/kit/window.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace brevlin::kit {
namespace {

using namespace std::chrono_literals;
using brevlin::testing::TurnUntil;

constexpr Rect kButton{10, 10, 80, 25};
constexpr Rect kEdit{10, 50, 200, 21};
constexpr Rect kGrip{10, 100, 100, 20};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class Win32HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    host = platform::Win32Host::Create(&error);
    ASSERT_TRUE(host) << error;
    loop = std::make_unique<EventLoop>(*host, platform::SystemClock(), io);
    window = std::make_unique<Window>(*loop, WindowSpec{"win32-host", {100, 100, 320, 160}, true, false, false});
    window->SetColor(Color::Rgb(30, 60, 90));
    button = &window->Add<Button>();
    button->SetBounds(kButton);
    button->SetCaption("确定");
    button->OnClick = [this](Widget&) { ++clicks; };
    edit = &window->Add<EditBox>();
    edit->SetBounds(kEdit);
    grip = &window->Add<Label>();
    grip->SetBounds(kGrip);
    grip->SetCaption("拖动");
    grip->OnMouseDown = [](Widget& w, const MouseEvent& ev) { w.window()->BeginMoveDrag(ev); };
    window->Show();
    hwnd = static_cast<HWND>(dynamic_cast<platform::Win32Window&>(window->host_window()).native_handle());
    ASSERT_TRUE(IsWindowVisible(hwnd));
  }
  void TearDown() override {
    window.reset();
    loop.reset();
    host.reset();
  }

  void Send(UINT msg, WPARAM wp, LPARAM lp = 0) { SendMessageW(hwnd, msg, wp, lp); }

  // Clicks into the edit box, so that it has the focus and text input is on.
  void FocusEdit() {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(kEdit.x + 5, kEdit.y + 5));
    Send(WM_LBUTTONUP, 0, At(kEdit.x + 5, kEdit.y + 5));
    ASSERT_TRUE(TurnUntil(*loop, [&] { return window->focus() == edit; }).done);
  }

  // Sends the sentinel '!' and turns until it arrived: everything sent before it has been
  // handled, so what the edit box holds then is final.
  std::string EditTextAfterAll() {
    Send(WM_CHAR, L'!');
    TurnUntil(*loop, [&] { return !edit->text().empty() && edit->text().back() == '!'; });
    std::string text = edit->text();
    if (!text.empty() && text.back() == '!') text.pop_back();
    return text;
  }

  asio::io_context io;
  std::unique_ptr<platform::Win32Host> host;
  std::unique_ptr<EventLoop> loop;
  std::unique_ptr<Window> window;
  Button* button = nullptr;
  EditBox* edit = nullptr;
  Label* grip = nullptr;
  HWND hwnd = nullptr;
  int clicks = 0;
};

// Posted messages arrive on the message thread while the main thread sleeps in the
// io_context: the host has to wake that sleep, or the click waits for the time limit.
TEST_F(Win32HostTest, PostedClickPressesTheButtonWhileTheLoopSleepsInTheIoContext) {
  const int x = kButton.x + kButton.width / 2, y = kButton.y + kButton.height / 2;
  // An asio timer keeps the io_context busy too: both must be served.
  bool asio_fired = false;
  asio::steady_timer timer(io, 20ms);
  timer.async_wait([&](std::error_code) { asio_fired = true; });
  ASSERT_TRUE(TurnUntil(*loop, [&] { return asio_fired; }).done);

  // Posted from another thread once the loop has had time to fall asleep (posted before
  // that, the input would be found without any wake).
  std::thread user([&] {
    std::this_thread::sleep_for(300ms);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, At(x, y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, At(x, y));
  });
  const auto run = TurnUntil(
      *loop, [&] { return clicks == 1; }, 5s);
  user.join();
  EXPECT_TRUE(run.done);
  EXPECT_FALSE(run.expired) << "the posted click did not wake the loop: the time limit did";
  EXPECT_LT(run.turns, 50);
}

// Writes down the mouse events it gets, as "down left 1 @5,6".
class MouseRecorder : public Widget {
 public:
  std::vector<std::string> seen;
  void MouseDown(const MouseEvent& ev) override { Note("down", ev, std::to_string(ev.clicks)); }
  void MouseUp(const MouseEvent& ev) override { Note("up", ev, ""); }
  bool MouseWheel(const MouseEvent& ev) override {
    Note("wheel", ev, std::to_string(ev.wheel));
    return true;
  }

 private:
  void Note(const char* what, const MouseEvent& ev, const std::string& detail) {
    static const char* const kButtons[] = {"", "left ", "right ", "middle "};
    seen.push_back(std::string(what) + " " + kButtons[static_cast<int>(ev.button)] + detail + " @" +
                   std::to_string(ev.pos.x) + "," + std::to_string(ev.pos.y));
  }
};

TEST_F(Win32HostTest, MouseMessagesBecomeButtonsClicksAndWheelNotches) {
  auto& recorder = window->Add<MouseRecorder>();
  recorder.SetBounds({200, 10, 100, 80});
  const int x = 205, y = 16;  // the recorder's (5, 6)
  // The wheel reports the mouse in screen coordinates.
  const Rect at = window->host_window().Bounds();
  const LPARAM wheel_at = At(at.x + x, at.y + y);
  struct Message {
    UINT msg;
    WPARAM wp;
  };
  struct Case {
    const char* name;
    std::vector<Message> messages;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"left click", {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, {"down left 1 @5,6", "up left  @5,6"}},
      {"double click",
       {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0}},
       {"down left 1 @5,6", "up left  @5,6", "down left 2 @5,6", "up left  @5,6"}},
      {"right and middle",
       {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}, {WM_MBUTTONDOWN, MK_MBUTTON}, {WM_MBUTTONUP, 0}},
       {"down right 1 @5,6", "up right  @5,6", "down middle 1 @5,6", "up middle  @5,6"}},
      {"wheel notches",
       {{WM_MOUSEWHEEL, MAKEWPARAM(0, 240)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, -120)}},
       {"wheel 2 @5,6", "wheel -1 @5,6"}},
      // A fine-grained wheel: three thirds of a notch make one.
      {"wheel parts",
       {{WM_MOUSEWHEEL, MAKEWPARAM(0, 40)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, 40)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, 40)}},
       {"wheel 1 @5,6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.seen.clear();
    for (const auto& m : c.messages) Send(m.msg, m.wp, m.msg == WM_MOUSEWHEEL ? wheel_at : At(x, y));
    loop->RunPending();  // sent messages are queued as events before SendMessage returns
    EXPECT_EQ(recorder.seen, c.expected);
  }
}

TEST_F(Win32HostTest, CloseMessageAsksTheWindowToClose) {
  bool asked = false;
  window->OnCloseRequest = [&](Window&) { asked = true; };
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(TurnUntil(*loop, [&] { return asked; }).done);
  EXPECT_TRUE(IsWindow(hwnd)) << "closing is the kit's decision, not the host's";
}

// Characters come as UTF-16 units of WM_CHAR (typed) and WM_IME_CHAR (an IME's result).
TEST_F(Win32HostTest, CharactersBecomeTextOfTheFocusedEditBox) {
  struct Step {
    UINT msg;
    WPARAM wp;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"ascii", {{WM_CHAR, 'a'}, {WM_CHAR, 'b'}}, "ab"},
      {"chinese typed", {{WM_CHAR, 0x4E2D}, {WM_CHAR, 0x6587}}, "中文"},
      // Not doubled: the default procedure would turn WM_IME_CHAR into WM_CHAR again.
      {"ime result", {{WM_IME_CHAR, 0x9F99}, {WM_IME_CHAR, 0x817E}}, "龙腾"},
      {"surrogate pair", {{WM_CHAR, 0xD842}, {WM_CHAR, 0xDFB7}, {WM_CHAR, 'x'}}, "𠮷x"},
      {"low half alone", {{WM_CHAR, 0xDFB7}, {WM_CHAR, 'y'}}, "y"},
      {"high half then plain", {{WM_CHAR, 0xD842}, {WM_CHAR, 'z'}}, "z"},
      // The key does the editing; its control character is not text.
      {"backspace", {{WM_CHAR, 'x'}, {WM_CHAR, 'y'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x08}}, "x"},
  };
  FocusEdit();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit->SetText("");
    for (const auto& s : c.steps) Send(s.msg, s.wp);
    EXPECT_EQ(EditTextAfterAll(), c.expected);
  }
}

TEST_F(Win32HostTest, CharactersWithoutAFocusedEditBoxAreNotText) {
  Send(WM_CHAR, 'q');
  FocusEdit();
  EXPECT_EQ(EditTextAfterAll(), "");
}

TEST_F(Win32HostTest, ClipboardKeepsUnicodeText) {
  for (const std::string text : {"plain", "服务器 𠮷 ok", ""}) {
    host->SetClipboardText(text);
    EXPECT_EQ(host->ClipboardText(), text);
  }
}

TEST_F(Win32HostTest, PresentedFrameIsWhatTheWindowShows) {
  loop->RunPending();
  auto shot = host->Capture(window->host_window().id());
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 320);
  ASSERT_EQ(shot->height(), 160);
  // The background where no widget is, and the edit box's field.
  EXPECT_EQ(shot->at(300, 150), Premultiply(Color::Rgb(30, 60, 90)));
  EXPECT_EQ(shot->at(kEdit.x + 150, kEdit.y + 10), Premultiply(edit->color()));
}

TEST_F(Win32HostTest, BoundsAreTheClientAreaWithAndWithoutBorder) {
  for (bool borderless : {true, false}) {
    SCOPED_TRACE(borderless ? "borderless" : "with border");
    Window w(*loop, WindowSpec{"bounds", {50, 60, 200, 120}, borderless, false, false});
    EXPECT_EQ(w.host_window().Bounds(), (Rect{50, 60, 200, 120}));
    w.host_window().SetBounds({150, 90, 240, 100});
    EXPECT_EQ(w.host_window().Bounds(), (Rect{150, 90, 240, 100}));
  }
}

TEST_F(Win32HostTest, TopMostFollowsTheWindow) {
  window->SetTopMost(true);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  window->SetTopMost(false);
  EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Win32HostTest, DesktopModeIsOneOfTheDisplayModes) {
  const DisplayMode desktop = host->DesktopMode();
  EXPECT_EQ(desktop.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(desktop.height, GetSystemMetrics(SM_CYSCREEN));
  const auto modes = host->DisplayModes();
  EXPECT_NE(std::find(modes.begin(), modes.end(), desktop), modes.end());
}

TEST_F(Win32HostTest, DraggingMovesTheWindowWithTheMouse) {
  const Rect start = window->host_window().Bounds();
  const int x = kGrip.x + 5, y = kGrip.y + 5;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  ASSERT_TRUE(TurnUntil(*loop, [&] { return window->move_dragging(); }).done);
  HWND captured = nullptr;
  host->RunOnMessageThread([&] { captured = GetCapture(); });
  EXPECT_EQ(captured, hwnd) << "the drag keeps the mouse while it leaves the window";
  // The mouse goes 40 right and 30 down on the screen.
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(x + 40, y + 30));
  ASSERT_TRUE(TurnUntil(*loop, [&] { return window->left() == start.x + 40; }).done);
  // Released at that same screen point, which is (x, y) of the moved window.
  Send(WM_LBUTTONUP, 0, At(x, y));
  ASSERT_TRUE(TurnUntil(*loop, [&] { return !window->move_dragging(); }).done);
  EXPECT_EQ(window->host_window().Bounds(), (Rect{start.x + 40, start.y + 30, start.width, start.height}));
  EXPECT_EQ(window->top(), start.y + 30);
  host->RunOnMessageThread([&] { captured = GetCapture(); });
  EXPECT_EQ(captured, nullptr);
}

// Minimising moves a window far off the screen (-32000) before it reports the size
// change; the kit must keep the place it returns to.
TEST_F(Win32HostTest, MinimizedWindowKeepsItsPlace) {
  const Rect start = window->host_window().Bounds();
  window->Minimize();  // the system's messages are queued as kit events before this returns
  ASSERT_TRUE(IsIconic(hwnd));
  loop->RunPending();
  EXPECT_EQ(window->left(), start.x);
  EXPECT_EQ(window->top(), start.y);
  host->RunOnMessageThread([&] { ShowWindow(hwnd, SW_RESTORE); });
  loop->RunPending();
  EXPECT_EQ(window->host_window().Bounds(), start);
  EXPECT_EQ(window->left(), start.x);
}

// Read from the screen: a layered window's picture is not in its window DC.
Pixel ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return Premultiply(Color::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

TEST_F(Win32HostTest, LayeredWindowShowsThePictureWithItsAlpha) {
  const Pixel back = Premultiply(Color::Rgb(30, 60, 90));
  const Pixel red = Premultiply(Color::Rgb(200, 20, 20));
  // Over the fixture's window, whose background shows where the picture is transparent
  // (no widget lies under it).
  const Rect over{300, 200, 60, 40};
  loop->RunPending();
  ASSERT_TRUE(TurnUntil(
                  *loop, [&] { return ScreenPixel(over.x + 45, over.y + 20) == back; }, 3s)
                  .done);
  Window backdrop(*loop, WindowSpec{"backdrop", over, true, false, false});
  backdrop.Show();
  Image picture(over.width, over.height, 0);  // the right half stays transparent
  for (int y = 0; y < over.height; ++y) {
    for (int x = 0; x < over.width / 2; ++x) picture.row(y)[x] = red;
  }
  auto& host_window = dynamic_cast<platform::Win32Window&>(backdrop.host_window());
  ASSERT_TRUE(host_window.ShowLayered(picture));
  HWND h = static_cast<HWND>(host_window.native_handle());
  EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
  // The kit's frames no longer replace the picture.
  loop->RunPending();
  EXPECT_TRUE(TurnUntil(
                  *loop, [&] { return ScreenPixel(over.x + 10, over.y + 20) == red; }, 3s)
                  .done);
  EXPECT_EQ(ScreenPixel(over.x + 45, over.y + 20), back);
}

// Turns the loop until `done` holds, looking every 10 ms: what the screen shows changes
// without an event that would wake the loop.
template <class Pred>
bool PollUntil(EventLoop& loop, Pred done) {
  for (int i = 0; i < 300; ++i) {
    loop.RunPending();
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(Win32HostTest, AKeyedWindowShowsAndLetsThroughWhatLiesBehindItsHoles) {
  const Pixel back = Premultiply(Color::Rgb(30, 60, 90));
  const Pixel red = Premultiply(brevlin::testing::kKeyedBlockColor);
  // Over the fixture's window, clear of its widgets: the key colour all round a solid
  // block at (20, 20)..(60, 40).
  const Rect over{250, 180, 100, 60};
  ASSERT_TRUE(PollUntil(*loop, [&] { return ScreenPixel(over.x + 5, over.y + 5) == back; }));
  struct Case {
    Point p;
    bool solid;
  };
  const Case cases[] = {{{40, 30}, true},  {{20, 20}, true},  {{59, 39}, true}, {{5, 5}, false},
                        {{19, 30}, false}, {{60, 30}, false}, {{90, 50}, false}};
  for (bool borderless : {true, false}) {
    SCOPED_TRACE(borderless ? "borderless" : "framed");
    auto keyed_window =
        testing::KeyedWindowWithBlock(*loop, {"keyed", over, borderless, false, false}, {20, 20, 40, 20});
    Window& keyed = *keyed_window;
    keyed.Show();
    HWND front = static_cast<HWND>(dynamic_cast<platform::Win32Window&>(keyed.host_window()).native_handle());
    ASSERT_TRUE(TurnUntil(
                    *loop, [&] { return keyed.shape().width() == keyed.width() && keyed.width() > 60; }, 3s)
                    .done);
    const Rect client = keyed.host_window().Bounds();
    for (const Case& c : cases) {
      const POINT at{client.x + c.p.x, client.y + c.p.y};
      EXPECT_EQ(WindowFromPoint(at), c.solid ? front : hwnd) << c.p.x << "," << c.p.y;
    }
    if (!borderless) {
      RECT outer{};
      GetWindowRect(front, &outer);
      EXPECT_EQ(WindowFromPoint(POINT{outer.left + 1, outer.top + 1}), front) << "the frame stays whole";
    }
    EXPECT_TRUE(PollUntil(*loop, [&] { return ScreenPixel(client.x + 40, client.y + 30) == red; }));
    EXPECT_EQ(ScreenPixel(client.x + 5, client.y + 5), back) << "the hole shows the window behind";

    // Without the key the window is whole again.
    keyed.SetKeyColor(std::nullopt);
    for (const Case& c : cases) {
      EXPECT_EQ(WindowFromPoint(POINT{client.x + c.p.x, client.y + c.p.y}), front) << c.p.x << "," << c.p.y;
    }
  }
}

}  // namespace
}  // namespace brevlin::kit
