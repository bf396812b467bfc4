// Shared pieces of the kit tests: an offscreen host with its loop on a clock the test
// moves, windows, synthesised states, test pictures, and the comparison with reviewed
// golden images.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/manual_clock.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/event_loop.h"
#include "ui/kit/image.h"
#include "ui/kit/window.h"

namespace brevlin::kit::testing {

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  // A shown window of the given client size at (100, 100), white unless told otherwise.
  std::unique_ptr<Window> MakeWindow(Size size, Color background = Color::Rgb(255, 255, 255));
  std::uint32_t Id(const Window& w) const { return w.host_window().id(); }
  void Pump() { loop.RunPending(); }
  // Moves the test's clock and handles whatever became due.
  void Advance(std::uint32_t ms) {
    clock.Advance(ms);
    loop.RunPending();
  }
  // Presses the left button on a widget's centre (move, down, up).
  void ClickOn(const Widget& w);
  Point CenterOf(const Widget& w) const;

  OffscreenHost host;
  brevlin::testing::ManualClock clock;
  EventLoop loop{host, clock};
};

enum class State { kNormal, kHover, kPressed, kFocused, kDisabled };
const char* StateName(State s);

// Renders one widget per state, each in its own window of `cell` size, and lays the
// frames side by side (left to right in the order given).
Image RenderStates(OffscreenHost& host, EventLoop& loop, Size cell, const std::function<Widget&(Window&)>& make,
                   const std::vector<State>& states);

// Stacks images vertically (for goldens made of several strips).
Image Stack(const std::vector<Image>& rows, Color gap = Color::Rgb(255, 0, 255));

// A solid test picture with a darker 1-pixel border and, with `round`, transparent corners.
PicturePtr SolidPicture(Size size, Color c, bool round = false);

// A GIF file built by hand: `frames` frames of w x h pixels in one palette colour each,
// with the given delays in hundredths of a second.
std::vector<std::uint8_t> MakeGif(int w, int h, const std::vector<Color>& frames, const std::vector<int>& delays_cs);

// Compares with tests/kit/golden/<name>.png. BREVLIN_UPDATE_GOLDENS=1 writes the golden
// instead; on a mismatch the actual image goes to the build folder for review.
void ExpectGolden(const Image& actual, const std::string& name);

}  // namespace brevlin::kit::testing
