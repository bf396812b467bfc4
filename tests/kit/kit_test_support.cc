/*
 * Carries out the helpers declared for the kit tests: the suite-wide font check, window creation
 * and clicks for KitTest fixtures, strips of widget states, stacked images, synthetic pictures and
 * GIF bytes, and the comparison with golden images. ClickOn and RenderStates send input through
 * the offscreen host and then run the event loop, so whatever they queued is handled before any
 * state or frame is read. ExpectGolden either rewrites a golden or compares against it, never both
 * in one run.
 */
#include "kit_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "ui/kit/font.h"

namespace brevlin::kit::testing {

// Runs once for the suite; the second check compares only the file name of the default font path,
// so the font may sit in any directory.
void KitTest::SetUpTestSuite() {
  // Goldens are drawn with one font file; anything else would change every glyph.
  Typeface* face = FontLibrary::Instance().Default();
  ASSERT_NE(face, nullptr) << "no UI font found (install fonts-wqy-microhei)";
  ASSERT_EQ(FontLibrary::Instance().default_path().filename(), "wqy-microhei.ttc")
      << "goldens need WenQuanYi Micro Hei, found " << FontLibrary::Instance().default_path();
}

// The window is shown before it is returned, so tests can send it input at once; its origin is
// always (100, 100), which the screen-coordinate tests rely on.
std::unique_ptr<Window> KitTest::MakeWindow(Size size, Color background) {
  WindowSpec spec;
  spec.title = "test";
  spec.bounds = {100, 100, size.width, size.height};
  auto w = std::make_unique<Window>(loop, spec);
  w->SetColor(background);
  w->Show();
  return w;
}

// Integer halves round down: a widget at {10, 10, 80, 25} gives (50, 22).
Point KitTest::CenterOf(const Widget& w) const {
  Rect r = w.WindowRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The click is addressed to the widget's own window, and the pump afterwards lets it be handled
// before the caller checks any state.
void KitTest::ClickOn(const Widget& w) {
  host.Click(Id(*w.window()), CenterOf(w));
  Pump();
}

// Values outside the enum fall through to "?".
const char* StateName(State s) {
  switch (s) {
    case State::kNormal:
      return "normal";
    case State::kHover:
      return "hover";
    case State::kPressed:
      return "pressed";
    case State::kFocused:
      return "focused";
    case State::kDisabled:
      return "disabled";
  }
  return "?";
}

// Each cell is drawn in a fresh window that is destroyed at the end of its loop step, so nothing
// carries from one state to the next; the strip starts white, so whatever a frame does not cover
// stays white.
Image RenderStates(OffscreenHost& host, EventLoop& loop, Size cell, const std::function<Widget&(Window&)>& make,
                   const std::vector<State>& states) {
  Image strip(cell.width * static_cast<int>(states.size()), cell.height, Premultiply(Color::Rgb(255, 255, 255)));
  Canvas canvas(strip);
  int x = 0;
  for (State s : states) {
    WindowSpec spec;
    spec.bounds = {0, 0, cell.width, cell.height};
    Window w(loop, spec);
    w.SetColor(Color::Rgb(255, 255, 255));
    w.Show();
    Widget& widget = make(w);
    Rect r = widget.WindowRect();
    Point c{r.x + r.width / 2, r.y + r.height / 2};
    // Pressed sends a move and a down but no up, so the frame is taken while the button is still
    // held; hover is just a move to the widget's centre.
    switch (s) {
      case State::kNormal:
        break;
      case State::kHover:
        host.MouseMove(w.host_window().id(), c);
        break;
      case State::kPressed:
        host.MouseMove(w.host_window().id(), c);
        host.MouseDown(w.host_window().id(), c);
        break;
      case State::kFocused:
        widget.SetFocus();
        break;
      case State::kDisabled:
        widget.SetEnabled(false);
        break;
    }
    // Handles the queued input and repaint before the frame is copied into the strip.
    loop.RunPending();
    canvas.DrawImage(w.frame(), {x, 0});
    x += cell.width;
  }
  return strip;
}

// Every row is followed by a one-pixel line of the gap colour, the last row included: rows of
// heights 10 and 12 give a height of 24, with rows at y = 0 and y = 11; rows narrower than the
// widest leave gap colour to their right.
Image Stack(const std::vector<Image>& rows, Color gap) {
  int w = 0, h = 0;
  for (const Image& r : rows) {
    w = std::max(w, r.width());
    h += r.height() + 1;
  }
  Image out(w, h, Premultiply(gap));
  Canvas canvas(out);
  int y = 0;
  for (const Image& r : rows) {
    canvas.DrawImage(r, {0, y});
    y += r.height() + 1;
  }
  return out;
}

PicturePtr SolidPicture(Size size, Color c, bool round) {
  auto pic = std::make_shared<Picture>();
  pic->format = ImageFormat::kPng;
  Image img(size.width, size.height);
  Canvas canvas(img);
  // r is half the shorter side; for 60x24, r = 12, the middle rectangle covers x 12..47 and
  // circles centred at (12, 12) and (47, 12) close the ends, while pixels outside them keep the
  // image's initial value. Only the square branch draws the darker frame.
  if (round) {
    int r = std::min(size.width, size.height) / 2;
    canvas.FillRect({r, 0, size.width - 2 * r, size.height}, c);
    canvas.FillCircle({r, r}, r, c);
    canvas.FillCircle({size.width - r - 1, r}, r, c);
  } else {
    canvas.FillRect({0, 0, size.width, size.height}, c);
    canvas.FrameRect({0, 0, size.width, size.height}, c.Mix(Color::Rgb(0, 0, 0), 100));
  }
  pic->frames.push_back(std::move(img));
  pic->delays_ms.push_back(0);
  return pic;
}

// The four-entry global palette holds the first frame colours, padded with black, and frame f is
// filled with palette index f; delays_cs needs at least one entry per frame.
std::vector<std::uint8_t> MakeGif(int w, int h, const std::vector<Color>& frames, const std::vector<int>& delays_cs) {
  std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  // Writes a 16-bit value low byte first, as GIF requires.
  auto u16 = [&](int v) {
    g.push_back(static_cast<std::uint8_t>(v & 0xFF));
    g.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  u16(w);
  u16(h);
  g.push_back(0xF1);  // global colour table of 4 entries
  g.push_back(0);
  g.push_back(0);
  for (int i = 0; i < 4; ++i) {
    Color c = i < static_cast<int>(frames.size()) ? frames[i] : Color::Rgb(0, 0, 0);
    g.insert(g.end(), {c.r, c.g, c.b});
  }
  // Looping extension, so viewers loop as we do.
  g.insert(g.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  // Each frame is a graphic control extension carrying its delay, an image descriptor covering the
  // whole canvas with no local palette, then the LZW data.
  for (std::size_t f = 0; f < frames.size(); ++f) {
    g.insert(g.end(), {0x21, 0xF9, 4, 0x00});
    u16(delays_cs[f]);
    g.insert(g.end(), {0, 0});
    g.push_back(0x2C);
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    g.push_back(0);
    // LZW with a minimum code size of 2: every pixel is "clear, index" in 3-bit codes,
    // so the code width never grows.
    g.push_back(2);
    std::vector<std::uint8_t> data;
    std::uint32_t acc = 0;
    int bits = 0;
    // Packs 3-bit codes least significant bit first: after put(4), put(0), put(4) the accumulator
    // holds 260 in 9 bits, so the byte 0x04 is emitted and one bit stays pending.
    auto put = [&](int code) {
      acc |= static_cast<std::uint32_t>(code) << bits;
      bits += 3;
      while (bits >= 8) {
        data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    };
    for (int p = 0; p < w * h; ++p) {
      put(4);
      put(static_cast<int>(f));
    }
    // 5 is the end-of-information code for a minimum code size of 2; leftover bits are flushed as
    // a final partial byte.
    put(5);
    if (bits > 0) data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    // The data goes out in sub-blocks of at most 255 bytes, each prefixed by its length, and the
    // zero byte after them ends the frame.
    for (std::size_t i = 0; i < data.size(); i += 255) {
      std::size_t n = std::min<std::size_t>(255, data.size() - i);
      g.push_back(static_cast<std::uint8_t>(n));
      g.insert(g.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    g.push_back(0);
  }
  g.push_back(0x3B);
  return g;
}

// With BREVLIN_UPDATE_GOLDENS set to exactly "1" the image is written as the golden and nothing is
// compared; otherwise a missing or unreadable golden is a fatal failure.
void ExpectGolden(const Image& actual, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(BREVLIN_KIT_GOLDEN_DIR) / (name + ".png");
  const char* update = std::getenv("BREVLIN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(actual, golden)) << golden;
    return;
  }
  std::string error;
  auto expected = LoadPicture(golden, &error);
  ASSERT_TRUE(expected.has_value()) << golden << ": " << error
                                    << " (run with BREVLIN_UPDATE_GOLDENS=1 to create it, then review it)";
  const Image& e = expected->first();
  const fs::path out_dir = fs::path(BREVLIN_KIT_ACTUAL_DIR);
  fs::create_directories(out_dir);
  const fs::path actual_file = out_dir / (name + ".png");
  // FAIL() returns from the function, so the pixel loop below only runs when both images have the
  // same size.
  if (e.width() != actual.width() || e.height() != actual.height()) {
    WritePng(actual, actual_file);
    FAIL() << name << ": size " << actual.width() << "x" << actual.height() << ", golden " << e.width() << "x"
           << e.height() << "; actual written to " << actual_file;
  }
  // Small tolerance: rounding in blending may move a channel by a few steps, but a
  // changed glyph, colour or position moves many pixels by much more.
  constexpr int kChannelTolerance = 8;
  // At most one pixel in 500 may differ by more than the tolerance on any channel: a 200x100 image
  // allows 40.
  const std::size_t allowed = static_cast<std::size_t>(actual.width()) * actual.height() / 500;
  std::size_t differing = 0;
  for (int y = 0; y < e.height(); ++y) {
    for (int x = 0; x < e.width(); ++x) {
      Color a = actual.ColorAt(x, y), b = e.ColorAt(x, y);
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > kChannelTolerance) ++differing;
    }
  }
  // The actual image is written only on a mismatch, for review next to the golden.
  if (differing > allowed) {
    WritePng(actual, actual_file);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from the golden (allowed " << allowed
                  << "); actual written to " << actual_file;
  }
}

}  // namespace brevlin::kit::testing
