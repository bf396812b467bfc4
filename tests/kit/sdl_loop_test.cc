// The SDL host on a real X server (run under Xvfb) with the loop sleeping in an
// io_context: input from the display ends the sleep, and an idle window with a connected
// socket sleeps. Another X client moves the window, as a window manager or the user would,
// and watches the stacking order and the focus when windows are raised and the
// application is activated. A window that keys out a colour is cut: the pointer over a
// hole is over the window behind, which is where a click there goes.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include <asio/io_context.hpp>
#include <asio/local/connect_pair.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/write.hpp>

#include "platform/clock.h"
#include "support/keyed_window.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/sdl_host.h"
#include "ui/kit/window.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace brevlin::kit {
namespace {

using namespace std::chrono_literals;
using brevlin::testing::TurnUntil;

class SdlLoopTest : public ::testing::Test {
 protected:
  // One host for the suite, as a launcher has one for its life: SDL is started once,
  // before the cases open and close their connections to the display.
  static void SetUpTestSuite() { shared_host = platform::SdlHost::Create(&shared_error); }
  static void TearDownTestSuite() { shared_host.reset(); }

  void SetUp() override {
    if (!shared_host) GTEST_SKIP() << "no display: " << shared_error;
    host = shared_host.get();
    loop = std::make_unique<EventLoop>(*host, platform::SystemClock(), io);
    window = std::make_unique<Window>(*loop, WindowSpec{"sdl-loop", {100, 100, 160, 90}, true, false, false});
    window->Show();
    TurnUntil(
        *loop, [] { return false; }, 300ms);  // mapped and exposed
  }
  void TearDown() override {
    window.reset();
    loop.reset();
  }

  // The X window behind a kit window, and the display connection SDL talks to it on.
  static SDL_SysWMinfo XInfo(const Window& w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SDL_GetWindowFromID(w.host_window().id());
    if (!sdl || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) info = {};
    return info;
  }
  static unsigned long XWindowOf(const Window& of) { return XInfo(of).info.x11.window; }
  unsigned long XWindow() const { return XWindowOf(*window); }

  asio::io_context io;
  static inline std::unique_ptr<platform::SdlHost> shared_host;
  static inline std::string shared_error;
  platform::SdlHost* host = nullptr;
  std::unique_ptr<EventLoop> loop;
  std::unique_ptr<Window> window;
};

TEST_F(SdlLoopTest, InputFromTheDisplayEndsTheSleep) {
  const unsigned long xid = XWindow();
  ASSERT_NE(xid, 0u) << "not an X11 window";
  ASSERT_GE(host->Input().descriptor, 0);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  int moves = 0;
  window->OnMoved = [&](Window&) { ++moves; };

  for (int i = 1; i <= 3; ++i) {
    std::thread mover([&] {
      std::this_thread::sleep_for(50ms);
      XMoveWindow(other, xid, 100 + 40 * i, 100 + 20 * i);
      XFlush(other);
    });
    // No timer but the guard: only the display can end this sleep in time.
    auto r = TurnUntil(
        *loop, [&] { return moves >= i; }, 5s);
    mover.join();
    EXPECT_TRUE(r.done) << "move " << i;
    EXPECT_FALSE(r.expired) << "move " << i << " did not end the sleep";
  }
  EXPECT_EQ(window->left(), 220);
  XCloseDisplay(other);
}

TEST_F(SdlLoopTest, AnIdleWindowWithAConnectedSocketSleeps) {
  asio::io_context peer_io;
  asio::local::stream_protocol::socket near(io), far(peer_io);
  asio::local::connect_pair(near, far);
  char buffer[64];
  bool got = false;
  near.async_read_some(asio::buffer(buffer), [&](std::error_code ec, std::size_t) { got = !ec; });

  const std::clock_t cpu_start = std::clock();
  const auto wall_start = std::chrono::steady_clock::now();
  auto idle = TurnUntil(
      *loop, [] { return false; }, 1s);
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
  EXPECT_LE(idle.turns, 3) << "the idle loop kept waking";
  EXPECT_LT(cpu_ms, 0.05 * wall_ms) << "processor time " << cpu_ms << " ms in " << wall_ms << " ms";

  // And the socket still reaches it.
  asio::write(far, asio::buffer(std::string("x")));
  EXPECT_TRUE(TurnUntil(
                  *loop, [&] { return got; }, 5s)
                  .done);
}

TEST_F(SdlLoopTest, AKeyedWindowLetsThePointerThroughItsHoles) {
  // Over the fixture's window, which lies behind it: the key colour all round a solid
  // block at (20, 20)..(60, 50).
  auto keyed_window =
      testing::KeyedWindowWithBlock(*loop, {"keyed", {100, 100, 160, 90}, true, false, false}, {20, 20, 40, 30});
  Window& keyed = *keyed_window;
  const SDL_SysWMinfo info = XInfo(keyed);
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  Display* display = info.info.x11.display;
  // Cut before it is mapped: it never shows as a rectangle.
  keyed.Show();
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, info.info.x11.window, ShapeBounding, &count, &ordering);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::tuple(rects[0].x, rects[0].y, rects[0].width, rects[0].height), std::tuple(20, 20, 40, 30));
  XFree(rects);

  const ::Window root = DefaultRootWindow(display);
  const unsigned long behind = XWindow();
  const unsigned long front = info.info.x11.window;
  // Which top-level window the pointer is over at a point of `keyed`: the one a click
  // there goes to.
  auto window_under = [&](Point p) {
    XWarpPointer(display, 0, root, 0, 0, 0, 0, 100 + p.x, 100 + p.y);
    ::Window root_back = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, root, &root_back, &child, &rx, &ry, &wx, &wy, &mask);
    return static_cast<unsigned long>(child);
  };
  struct Case {
    Point p;
    bool solid;
  };
  const Case cases[] = {{{40, 35}, true},  {{20, 20}, true},  {{59, 49}, true},  {{5, 5}, false},
                        {{19, 35}, false}, {{60, 35}, false}, {{120, 70}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(window_under(c.p), c.solid ? front : behind) << c.p.x << "," << c.p.y;
  }

  // Without the key the window is whole again.
  keyed.SetKeyColor(std::nullopt);
  for (const Case& c : cases) EXPECT_EQ(window_under(c.p), front) << c.p.x << "," << c.p.y;
}
// What another client of the display sees: the top-level window on top of the stack and
// the window with the input focus.
class DisplayView {
 public:
  DisplayView() : display_(XOpenDisplay(nullptr)) {}
  ~DisplayView() {
    if (display_) XCloseDisplay(display_);
  }
  DisplayView(const DisplayView&) = delete;
  DisplayView& operator=(const DisplayView&) = delete;
  Display* get() const { return display_; }
  unsigned long TopMapped() const {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long top = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count; ++i) {  // bottom to top
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
        top = children[i];
    }
    if (children) XFree(children);
    return top;
  }
  // A window of this other client takes the focus, as another program's would.
  void TakeFocus() {
    if (!own_) {
      own_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 400, 50, 50, 0, 0, 0);
      XMapWindow(display_, own_);
      XSync(display_, False);
    }
    GiveFocus(own_);
  }
  void GiveFocus(unsigned long to) {
    XSetInputFocus(display_, to, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
  }
  unsigned long Focused() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

 private:
  Display* display_;
  ::Window own_ = 0;
};

TEST_F(SdlLoopTest, ARaisedWindowGoesOnTopAndTakesTheFocus) {
  DisplayView view;
  ASSERT_NE(view.get(), nullptr);
  Window upper(*loop, WindowSpec{"upper", {120, 110, 160, 90}, true, false, false});
  upper.Show();
  ASSERT_TRUE(TurnUntil(
                  *loop, [&] { return view.TopMapped() == XWindowOf(upper); }, 5s)
                  .done);
  window->BringToFront();
  EXPECT_TRUE(TurnUntil(
                  *loop, [&] { return view.TopMapped() == XWindow() && view.Focused() == XWindow(); }, 5s)
                  .done)
      << "top " << view.TopMapped() << ", focus " << view.Focused() << ", ours " << XWindow();
}

TEST_F(SdlLoopTest, FocusGivenByAnotherClientActivatesTheApplicationOnce) {
  DisplayView view;
  ASSERT_NE(view.get(), nullptr);
  Window upper(*loop, WindowSpec{"upper", {120, 110, 160, 90}, true, false, false});
  upper.Show();
  int activations = 0;
  // Raising both windows moves the focus between them, which must not count again.
  loop->SetActivationHandler([&] {
    ++activations;
    window->BringToFront();
    upper.BringToFront();
  });
  // Start from a known state: ours has the focus (the display's, not only what SDL last
  // heard), then another program's window takes it.
  view.GiveFocus(XWindow());
  ASSERT_TRUE(TurnUntil(
                  *loop, [&] { return view.Focused() == XWindow() && loop->application_active(); }, 5s)
                  .done);
  activations = 0;
  view.TakeFocus();
  ASSERT_TRUE(TurnUntil(
                  *loop, [&] { return !loop->application_active(); }, 5s)
                  .done);
  view.GiveFocus(XWindow());
  EXPECT_TRUE(TurnUntil(
                  *loop, [&] { return activations > 0 && view.Focused() == XWindowOf(upper); }, 5s)
                  .done);
  // Whatever focus events the raises caused have come in by now.
  TurnUntil(
      *loop, [] { return false; }, 500ms);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(view.TopMapped(), XWindowOf(upper));
  loop->SetActivationHandler({});
}

// An X server that has not yet taken a burst of earlier connections refuses new ones for a
// moment; SDL then quietly starts on its offscreen driver. A host must still end up on
// the display (or report none), never on windows nobody sees.
TEST(SdlHostStart, EveryHostIsOnTheDisplayAfterABurstOfConnections) {
  for (int round = 0; round < 25; ++round) {
    for (int i = 0; i < 30; ++i) {
      if (Display* burst = XOpenDisplay(nullptr)) XCloseDisplay(burst);
    }
    std::string error;
    auto host = platform::SdlHost::Create(&error);
    ASSERT_NE(host, nullptr) << "round " << round << ": " << error;
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "round " << round;
  }
}

}  // namespace
}  // namespace brevlin::kit
