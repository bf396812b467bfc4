// Windows that key out a colour: which pixels the host is told are solid, and when it is
// told again.
#include <gtest/gtest.h>

#include <memory>

#include "kit_test_support.h"
#include "ui/kit/canvas.h"
#include "ui/kit/image_view.h"
#include "ui/kit/window_shape.h"

namespace brevlin::kit::testing {
namespace {

constexpr Color kKey = kFaceColor;
constexpr Color kInk = Color::Rgb(200, 30, 30);

// A 30x20 picture in ink with a key-coloured 10x6 hole at (10, 7).
PicturePtr PictureWithHole() {
  auto pic = std::make_shared<Picture>();
  pic->format = ImageFormat::kPng;
  Image img(30, 20);
  Canvas canvas(img);
  canvas.FillRect({0, 0, 30, 20}, kInk);
  canvas.FillRect({10, 7, 10, 6}, kKey);
  pic->frames.push_back(std::move(img));
  pic->delays_ms.push_back(0);
  return pic;
}

// Every pixel: solid exactly when it is not the key, and covered by exactly one of the
// rectangles when solid, by none when not.
void ExpectShapeMatches(const WindowShape& shape, const Image& frame, Pixel key) {
  ASSERT_EQ(shape.width(), frame.width());
  ASSERT_EQ(shape.height(), frame.height());
  const auto rects = shape.Rects();
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const bool solid = frame.at(x, y) != key;
      int covered = 0;
      for (const Rect& r : rects) covered += r.Contains({x, y}) ? 1 : 0;
      ASSERT_EQ(shape.Solid({x, y}), solid) << x << "," << y;
      ASSERT_EQ(covered, solid ? 1 : 0) << x << "," << y;
    }
  }
}

TEST(WindowShape, SolidPixelsAreThoseNotInTheKeyAndTheRectanglesCoverExactlyThem) {
  const Pixel key = Premultiply(kKey);
  struct Case {
    const char* name;
    std::vector<Rect> holes;
  };
  for (const Case& c :
       {Case{"no hole", {}}, Case{"all hole", {{0, 0, 16, 9}}}, Case{"hole in the middle", {{4, 3, 5, 2}}},
        Case{"holes at the edges and corners", {{0, 0, 1, 1}, {15, 0, 1, 9}, {0, 8, 16, 1}}},
        Case{"single pixels", {{3, 3, 1, 1}, {5, 3, 1, 1}, {4, 4, 1, 1}}}}) {
    SCOPED_TRACE(c.name);
    Image frame(16, 9);
    Canvas canvas(frame);
    canvas.FillRect({0, 0, 16, 9}, kInk);
    for (const Rect& h : c.holes) canvas.FillRect(h, kKey);
    ExpectShapeMatches(WindowShape(frame, key), frame, key);
  }
}

TEST(WindowShape, RowsWithTheSameRunsShareOneBand) {
  Image frame(16, 9);
  Canvas canvas(frame);
  canvas.FillRect({0, 0, 16, 9}, kInk);
  canvas.FillRect({4, 3, 5, 2}, kKey);
  // Above the hole, left and right of it, below it.
  EXPECT_EQ(WindowShape(frame, Premultiply(kKey)).Rects(),
            (std::vector<Rect>{{0, 0, 16, 3}, {0, 3, 4, 2}, {9, 3, 7, 2}, {0, 5, 16, 4}}));
}

TEST(WindowShape, ARescanReadsWholeRowsAndTellsWhetherAnythingChanged) {
  const Pixel key = Premultiply(kKey);
  Image frame(16, 9);
  Canvas canvas(frame);
  canvas.FillRect({0, 0, 16, 9}, kInk);
  WindowShape shape(frame, key);

  canvas.FillRect({2, 4, 3, 1}, kInk.Mix(kKey, 128));  // another solid colour
  EXPECT_FALSE(shape.Rescan(frame, key, {2, 4, 3, 1}));

  // Punched at the left, rescanned from a rectangle at the right of the same row.
  canvas.FillRect({0, 4, 2, 1}, kKey);
  EXPECT_TRUE(shape.Rescan(frame, key, {10, 4, 3, 1}));
  ExpectShapeMatches(shape, frame, key);

  // A frame of another size is read whole whatever part was repainted.
  Image bigger(20, 12);
  Canvas(bigger).FillRect({0, 0, 20, 12}, kKey);
  EXPECT_TRUE(shape.Rescan(bigger, key, {0, 0, 1, 1}));
  ExpectShapeMatches(shape, bigger, key);
}

TEST(WindowShape, ARescanFollowsEveryKindOfChangeInARow) {
  // Row 4 starts as three runs: [0, 4), [6, 10), [12, 16).
  const Pixel key = Premultiply(kKey);
  struct Case {
    const char* name;
    Rect paint;
    Color color;
    bool changes;
  };
  for (const Case& c :
       {Case{"the same again", {0, 4, 4, 1}, kInk, false}, Case{"the last hole filled", {10, 4, 2, 1}, kInk, true},
        Case{"the last run gone", {12, 4, 4, 1}, kKey, true}, Case{"a hole in the last run", {14, 4, 1, 1}, kKey, true},
        Case{"the first run shorter", {3, 4, 1, 1}, kKey, true},
        Case{"another solid colour", {7, 4, 2, 1}, kInk.Mix(kKey, 128), false},
        Case{"a hole narrower", {5, 4, 1, 1}, kInk, true}, Case{"all holes", {0, 4, 16, 1}, kKey, true}}) {
    SCOPED_TRACE(c.name);
    Image frame(16, 9);
    Canvas canvas(frame);
    canvas.FillRect({0, 0, 16, 9}, kInk);
    canvas.FillRect({4, 4, 2, 1}, kKey);
    canvas.FillRect({10, 4, 2, 1}, kKey);
    WindowShape shape(frame, key);
    canvas.FillRect(c.paint, c.color);
    EXPECT_EQ(shape.Rescan(frame, key, c.paint), c.changes);
    ExpectShapeMatches(shape, frame, key);
  }
}

class KeyedWindowTest : public KitTest {
 protected:
  // A window in the key colour with a picture that has a hole at (20, 17)..(30, 23).
  void SetUp() override {
    window = MakeWindow({60, 40}, kKey);
    auto view = std::make_unique<ImageView>();
    view->SetBounds({10, 10, 30, 20});
    view->SetPicture(PictureWithHole());
    picture = view.get();
    window->AddChild(std::move(view));
    Pump();
  }
  OffscreenWindow& Host() { return *host.Find(Id(*window)); }

  std::unique_ptr<Window> window;
  ImageView* picture = nullptr;
};

TEST_F(KeyedWindowTest, WithoutAKeyTheWindowStaysARectangle) {
  EXPECT_FALSE(Host().shape());
  EXPECT_EQ(Host().shapes_set(), 0);
}

TEST_F(KeyedWindowTest, TheHostGetsTheHolesOfThePaintedFrame) {
  window->SetKeyColor(kKey);
  Pump();
  ASSERT_TRUE(Host().shape());
  const WindowShape& shape = *Host().shape();
  struct Case {
    Point p;
    bool solid;
  };
  for (const Case& c : {Case{{5, 5}, false}, Case{{10, 10}, true}, Case{{39, 29}, true}, Case{{20, 17}, false},
                        Case{{29, 22}, false}, Case{{19, 17}, true}, Case{{30, 22}, true}, Case{{40, 30}, false}}) {
    EXPECT_EQ(shape.Solid(c.p), c.solid) << c.p.x << "," << c.p.y;
  }
  ExpectShapeMatches(shape, Host().screen(), Premultiply(kKey));
}

TEST_F(KeyedWindowTest, TheShapeFollowsRepaintsThatMoveTheKeyAndOnlyThose) {
  window->SetKeyColor(kKey);
  Pump();
  const int sent = Host().shapes_set();

  // Painted again the same: the host is not bothered.
  window->InvalidateRect(window->ClientRect());
  Pump();
  EXPECT_EQ(Host().shapes_set(), sent);

  picture->SetBounds({0, 0, 30, 20});
  Pump();
  EXPECT_GT(Host().shapes_set(), sent);
  EXPECT_TRUE(Host().shape()->Solid({0, 0}));
  EXPECT_FALSE(Host().shape()->Solid({39, 29}));
  ExpectShapeMatches(*Host().shape(), Host().screen(), Premultiply(kKey));

  // Another key: the window's own colour is solid now, the ink is the hole.
  window->SetKeyColor(kInk);
  Pump();
  EXPECT_TRUE(Host().shape()->Solid({50, 35}));
  EXPECT_FALSE(Host().shape()->Solid({0, 0}));
  ExpectShapeMatches(*Host().shape(), Host().screen(), Premultiply(kInk));

  window->SetKeyColor(std::nullopt);
  Pump();
  EXPECT_FALSE(Host().shape());
}

TEST_F(KeyedWindowTest, AResizedWindowIsCutToItsNewSize) {
  window->SetKeyColor(kKey);
  Pump();
  window->SetBounds({100, 100, 80, 50});
  Pump();
  ASSERT_TRUE(Host().shape());
  EXPECT_EQ(std::pair(Host().shape()->width(), Host().shape()->height()), std::pair(80, 50));
  ExpectShapeMatches(*Host().shape(), Host().screen(), Premultiply(kKey));
}

}  // namespace
}  // namespace brevlin::kit::testing
