// The SDL host on a real X server (run under Xvfb) with the loop sleeping in an
// io_context: input from the display ends the sleep, and an idle window with a connected
// socket sleeps. Another X client moves the window, as a window manager or the user would,
// and watches the stacking order and the focus when windows are raised and the
// application is activated.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/local/connect_pair.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/write.hpp>

#include "platform/clock.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/sdl_host.h"
#include "ui/kit/window.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace brevlin::kit {
namespace {

using namespace std::chrono_literals;
using brevlin::testing::TurnUntil;

class SdlLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    host = platform::SdlHost::Create(&error);
    if (!host) GTEST_SKIP() << "no display: " << error;
    loop = std::make_unique<EventLoop>(*host, platform::SystemClock(), io);
    window = std::make_unique<Window>(*loop, WindowSpec{"sdl-loop", {100, 100, 160, 90}, true, false, false});
    window->Show();
    TurnUntil(
        *loop, [] { return false; }, 300ms);  // mapped and exposed
  }
  void TearDown() override {
    window.reset();
    loop.reset();
    host.reset();
  }

  // The X window behind ours, for the other client.
  unsigned long XWindow() const { return XWindowOf(*window); }
  static unsigned long XWindowOf(const Window& of) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* w = SDL_GetWindowFromID(of.host_window().id());
    if (!w || SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
  }

  asio::io_context io;
  std::unique_ptr<platform::SdlHost> host;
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

}  // namespace
}  // namespace brevlin::kit
