// Canvas, text, images and the event loop.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <utility>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "kit_test_support.h"
#include "ui/kit/canvas.h"
#include "ui/kit/image_view.h"
#include "ui/kit/label.h"
#include "ui/kit/text.h"
#include "ui/kit/utf8.h"

namespace brevlin::kit::testing {
namespace {

// A 50% black fill over white blends to about 127 while alpha stays 255. After Translate(2,2), the
// clip {0,0,3,3} is given in the moved coordinates, so the red fill lands only on image pixels 2
// to 4 on each axis.
TEST(Canvas, BlendsClipsAndTranslates) {
  Image img(10, 10, Premultiply(Color::Rgb(255, 255, 255)));
  Canvas c(img);
  c.FillRect({0, 0, 10, 10}, Color::Rgba(0, 0, 0, 128));
  Color half = img.ColorAt(5, 5);
  EXPECT_NEAR(half.r, 127, 1);
  EXPECT_EQ(half.a, 255);
  c.Save();
  c.Translate(2, 2);
  c.ClipTo({0, 0, 3, 3});
  c.FillRect({-5, -5, 50, 50}, Color::Rgb(255, 0, 0));
  c.Restore();
  EXPECT_EQ(img.ColorAt(2, 2), Color::Rgb(255, 0, 0));
  EXPECT_EQ(img.ColorAt(4, 4), Color::Rgb(255, 0, 0));
  EXPECT_NE(img.ColorAt(5, 5), Color::Rgb(255, 0, 0));
  EXPECT_NE(img.ColorAt(1, 1), Color::Rgb(255, 0, 0));
}

// The pixels of a 10 x 10 white image that are no longer white.
std::set<std::pair<int, int>> Drawn(const Image& img) {
  std::set<std::pair<int, int>> drawn;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // Any pixel other than opaque white counts, blended ones included.
      if (img.ColorAt(x, y) != Color::Rgb(255, 255, 255)) drawn.emplace(x, y);
    }
  }
  return drawn;
}

// Turns a braced list into a set so that Case can hold the expected pixels.
std::set<std::pair<int, int>> PointsOf(std::initializer_list<std::pair<int, int>> points) { return points; }

TEST(Canvas, LinesCoverExactlyTheirPixels) {
  struct Case {
    Point from, to;
    std::set<std::pair<int, int>> expected;
  };
  // Both ends are drawn, and swapping the ends leaves the pixels unchanged. A diagonal steps one
  // pixel per row and column, and a zero-length line draws its single point.
  for (const Case& k :
       {Case{{2, 3}, {7, 3}, PointsOf({{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}})},
        Case{{7, 3}, {2, 3}, PointsOf({{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}})},
        Case{{4, 6}, {4, 1}, PointsOf({{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}})},
        Case{{1, 1}, {4, 4}, PointsOf({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
        Case{{8, 1}, {5, 4}, PointsOf({{8, 1}, {7, 2}, {6, 3}, {5, 4}})}, Case{{5, 5}, {5, 5}, PointsOf({{5, 5}})}}) {
    Image img(10, 10, Premultiply(Color::Rgb(255, 255, 255)));
    Canvas(img).DrawLine(k.from, k.to, Color::Rgb(0, 0, 0));
    EXPECT_EQ(Drawn(img), k.expected) << k.from.x << "," << k.from.y << " to " << k.to.x << "," << k.to.y;
    EXPECT_EQ(img.ColorAt(k.from.x, k.from.y), Color::Rgb(0, 0, 0));
  }
}

TEST(Canvas, ASlopedLineStaysOnItsCourseAndInsideTheTarget) {
  // From far above left to far below right: it enters the image at (0, 4) and leaves it
  // through the bottom edge, one pixel per row, none wrapped onto a neighbouring row.
  Image img(10, 10, Premultiply(Color::Rgb(255, 255, 255)));
  Canvas(img).DrawLine({-20, -20}, {30, 40}, Color::Rgba(0, 0, 0, 128));
  std::map<int, int> columnOfRow;
  for (auto [x, y] : Drawn(img)) {
    EXPECT_TRUE(columnOfRow.emplace(y, x).second) << "two pixels in row " << y;
    // The line from (-20,-20) to (30,40) has slope 50/60, so row 4 gives -20 + 24*50/60 = 0, the
    // entry column; every drawn pixel must lie within half a pixel of this.
    const double ideal = -20 + (y + 20) * 50.0 / 60.0;
    EXPECT_LE(std::abs(x - ideal), 0.5) << x << "," << y;
    EXPECT_NEAR(img.ColorAt(x, y).r, 127, 1) << "blended, not copied";
  }
  // Rows 4 to 9 make six rows; row 3 would need column -1, which lies outside the image.
  EXPECT_EQ(columnOfRow.size(), 6u);
  EXPECT_EQ(columnOfRow.begin()->first, 4);
  EXPECT_EQ(columnOfRow.rbegin()->first, 9);
}

TEST(Canvas, LinesFollowTheOriginAndTheClip) {
  Image img(10, 10, Premultiply(Color::Rgb(255, 255, 255)));
  Canvas c(img);
  c.Translate(2, 2);
  c.ClipTo({0, 0, 3, 3});
  // The clip spans canvas 0 to 2, which is image 2 to 4. The diagonal leaves (2,2), (3,3) and
  // (4,4), and the line at canvas y 1 fills image row 3 from 2 to 4, sharing (3,3).
  c.DrawLine({-2, -2}, {9, 9}, Color::Rgb(0, 0, 0));
  c.DrawLine({-5, 1}, {20, 1}, Color::Rgb(0, 0, 0));
  c.DrawLine({50, 50}, {60, 70}, Color::Rgb(0, 0, 0));  // wholly outside: nothing
  // A circle far outside the clip draws nothing.
  c.FillCircle({100, 100}, 5, Color::Rgb(0, 0, 0));
  EXPECT_EQ(Drawn(img), PointsOf({{2, 2}, {3, 3}, {4, 4}, {2, 3}, {4, 3}}));
}

TEST(Canvas, ScaledImagesKeepTheirColoursAndAlpha) {
  // Half-transparent blue after scaling from 2x2 to 8x8 must read back through ColorAt with blue
  // 255 and alpha near 128.
  Image src(2, 2, Premultiply(Color::Rgba(0, 0, 255, 128)));
  Image dst(8, 8, 0);
  Canvas c(dst);
  c.DrawImageScaled(src, {0, 0, 2, 2}, {0, 0, 8, 8});
  Color p = dst.ColorAt(4, 4);
  EXPECT_EQ(p.b, 255);
  EXPECT_NEAR(p.a, 128, 1);
  // The premultiplied round trip is exact for opaque colours.
  EXPECT_EQ(Unpremultiply(Premultiply(Color::Rgb(12, 200, 77))), Color::Rgb(12, 200, 77));
}

TEST(Utf8, DecodesBadBytesAsReplacementAndRoundTrips) {
  EXPECT_EQ(Utf8ToU32("服务器"), U"服务器");
  EXPECT_EQ(U32ToUtf8(U"注册账号"), "注册账号");
  EXPECT_EQ(Utf8Length("a服b"), 3u);
  // 0xFF is never valid UTF-8, and E6 9C is a three-byte start cut short by 'b'; each bad run
  // yields one replacement char.
  std::u32string bad = Utf8ToU32(std::string("a\xFF\xE6\x9C") + "b");
  EXPECT_EQ(bad, (std::u32string{U'a', kReplacementChar, kReplacementChar, U'b'}));
  EXPECT_EQ(Utf8ToU32("\xC0\xAF"), std::u32string(1, kReplacementChar));  // overlong "/"
}

class TextTest : public KitTest {};

TEST_F(TextTest, MeasuresAndWrapsChineseAndLatin) {
  Font f = DefaultFont();
  // The advance of one CJK glyph, used as the unit for the widths and wrap limits below.
  const int one = TextWidth(f, "服");
  EXPECT_GT(one, 8);
  EXPECT_EQ(TextWidth(f, "服务器列表"), 5 * one) << "CJK glyphs share one advance";
  std::vector<int> edges = CaretEdges(f, U"开始游戏");
  ASSERT_EQ(edges.size(), 5u);
  EXPECT_EQ(edges.back(), TextWidth(f, "开始游戏"));

  // A limit of four glyphs plus one pixel splits nine characters into lines of 4, 4 and 1.
  auto lines = WrapText(f, "服务器列表开始游戏", one * 4 + 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].end - lines[0].begin, 12u);  // four characters of three bytes
  auto latin = WrapText(f, "hello brave new world", TextWidth(f, "hello brave") + 1);
  ASSERT_EQ(latin.size(), 2u);
  // Line ranges are byte offsets into the source, and the break falls at the space, so the second
  // line starts at "new".
  EXPECT_EQ(std::string("hello brave new world").substr(latin[1].begin, latin[1].end - latin[1].begin), "new world");
  // "\r\n" counts as one break, so three pieces give three lines.
  EXPECT_EQ(WrapText(f, "a\nb\r\nc", 0).size(), 3u);
  // A word longer than the line is broken inside.
  EXPECT_GE(WrapText(f, "abcdefghijklmnopqrstuvwxyz", 30).size(), 3u);
}

TEST_F(TextTest, BoldIsWiderAndEveryGlyphOfTheUiTextsExists) {
  Font f = DefaultFont();
  Font bold = f;
  bold.bold = true;
  EXPECT_GT(TextWidth(bold, "开始游戏"), TextWidth(f, "开始游戏"));
  Typeface* face = FontLibrary::Instance().Default();
  // Every glyph the UI texts need must exist in the default typeface, full-width punctuation
  // included.
  for (char32_t cp : Utf8ToU32("服务器列表开始游戏注册账号帐号密码确认提示信息！，。")) {
    EXPECT_TRUE(face->HasGlyph(cp)) << static_cast<std::uint32_t>(cp);
  }
}

TEST(Images, DecodesPngBmpJpegAndGifFrames) {
  Image img(3, 2);
  Canvas c(img);
  c.FillRect({0, 0, 3, 2}, Color::Rgb(250, 10, 10));
  // The right column is translucent blue blended over red, so the PNG round trip is tested on a
  // blended pixel.
  c.FillRect({2, 0, 1, 2}, Color::Rgba(0, 0, 255, 100));
  auto png = DecodePicture(EncodePng(img));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->format, ImageFormat::kPng);
  EXPECT_EQ(png->first().ColorAt(2, 1), img.ColorAt(2, 1));

  std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::vector<std::uint8_t> bmp, jpg;
  // An stb write callback that appends each chunk to the vector passed as ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  ASSERT_TRUE(stbi_write_bmp_to_func(sink, &bmp, 2, 2, 3, rgb.data()));
  ASSERT_TRUE(stbi_write_jpg_to_func(sink, &jpg, 2, 2, 3, rgb.data(), 95));
  auto b = DecodePicture(bmp);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->format, ImageFormat::kBmp);
  EXPECT_EQ(b->first().ColorAt(1, 0), Color::Rgb(0, 255, 0));
  auto j = DecodePicture(jpg);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->format, ImageFormat::kJpeg);
  // JPEG is lossy, so only the format and size are checked.
  EXPECT_EQ(j->size(), (Size{2, 2}));

  auto gif =
      DecodePicture(MakeGif(4, 3, {Color::Rgb(255, 0, 0), Color::Rgb(0, 255, 0), Color::Rgb(0, 0, 255)}, {5, 0, 120}));
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 3u);
  EXPECT_TRUE(gif->animated());
  EXPECT_EQ(gif->delays_ms, (std::vector<int>{50, kDefaultGifDelayMs, 1200}));
  EXPECT_EQ(gif->frames[1].ColorAt(3, 2), Color::Rgb(0, 255, 0));
}

TEST(Images, RejectsUnknownAndDamagedData) {
  std::string error;
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(DecodePicture(text, &error));
  EXPECT_EQ(error, "unknown image format");
  std::vector<std::uint8_t> png = EncodePng(Image(4, 4, 0xFF00FF00));
  // Half a PNG must fail and report some message.
  png.resize(png.size() / 2);
  EXPECT_FALSE(DecodePicture(png, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadPicture("/nonexistent/picture.png", &error));
}

class LoopTest : public KitTest {};

TEST_F(LoopTest, TimersFireOnTheVirtualClockAndStop) {
  std::vector<std::uint32_t> fired;
  // The 100 ms timer repeats, while the 250 ms one, started with false, fires only once.
  auto id = loop.StartTimer(100, [&] { fired.push_back(clock.Ticks()); });
  int once = 0;
  loop.StartTimer(
      250, [&] { ++once; }, false);
  // NextTimeout is the time left until the nearest timer is due.
  EXPECT_EQ(loop.NextTimeout(), 100u);
  Advance(99);
  EXPECT_TRUE(fired.empty());
  Advance(1);
  Advance(100);
  Advance(100);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(once, 1);
  // A late tick runs once, not once per missed interval.
  Advance(1000);
  EXPECT_EQ(fired.size(), 4u);
  loop.StopTimer(id);
  // With the repeating timer stopped and the one-shot spent, no timer is left, so there is no
  // timeout.
  EXPECT_EQ(loop.NextTimeout(), std::nullopt);
  Advance(1000);
  EXPECT_EQ(fired.size(), 4u);
}

TEST_F(LoopTest, TimersWorkAcrossTheClockWrap) {
  // The clock starts 16 ticks before the 32-bit wrap, so the 0x20 timer falls due 16 ticks after
  // it and must fire after exactly 0x20 ticks.
  clock.Set(0xFFFFFFF0u);
  int fired = 0;
  loop.StartTimer(
      0x20, [&] { ++fired; }, false);
  Advance(0x1F);
  EXPECT_EQ(fired, 0);
  Advance(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(LoopTest, IdleWindowWaitsForeverAndRepaintsOnlyWhatChanged) {
  auto w = MakeWindow({200, 100});
  auto& label = w->Add<Label>();
  label.SetBounds({10, 10, 80, 20});
  label.SetCaption("空闲");
  Pump();
  OffscreenWindow* ow = host.Find(Id(*w));
  // Counts presents after the first layout, so later checks measure only new drawing.
  const int presents = ow->presents();
  EXPECT_EQ(loop.NextTimeout(), std::nullopt) << "an idle window must not need a timer";
  Pump();
  Pump();
  EXPECT_EQ(ow->presents(), presents) << "nothing changed, nothing drawn";
  label.SetCaption("忙");
  Pump();
  EXPECT_EQ(ow->presents(), presents + 1);
  // Only the label's bounds are redrawn when its caption changes.
  EXPECT_EQ(ow->last_dirty(), (Rect{10, 10, 80, 20}));
  // Hidden windows are not drawn at all.
  w->Hide();
  label.SetCaption("隐藏");
  Pump();
  EXPECT_EQ(ow->presents(), presents + 1);
  EXPECT_FALSE(ow->visible());
}

TEST_F(LoopTest, PostedTasksRunOnTheLoopAndQuitEndsRun) {
  int ran = 0;
  // The task posted from another thread runs first when Run starts; the second task's Quit then
  // ends Run.
  std::thread t([&] { loop.Post([&] { ++ran; }); });
  t.join();
  loop.Post([&] { loop.Quit(); });
  loop.Run();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(loop.quitting());
}

TEST_F(LoopTest, GifAnimationRunsOnlyWhileShown) {
  auto w = MakeWindow({40, 40});
  auto gif = DecodePicture(MakeGif(8, 8, {Color::Rgb(255, 0, 0), Color::Rgb(0, 0, 255)}, {10, 20}));
  ASSERT_TRUE(gif);
  auto& v = w->Add<ImageView>();
  v.SetBounds({0, 0, 8, 8});
  v.SetPicture(std::make_shared<Picture>(*gif));
  Pump();
  EXPECT_EQ(v.frame_index(), 0u);
  // The first frame's delay of 10 hundredths makes the next timeout 100 ms; the second frame lasts
  // 200 ms.
  EXPECT_EQ(loop.NextTimeout(), 100u);
  Advance(100);
  EXPECT_EQ(v.frame_index(), 1u);
  // Frame 1 is blue, and after the tick the window's frame shows it.
  EXPECT_EQ(w->frame().ColorAt(4, 4), Color::Rgb(0, 0, 255));
  Advance(200);
  EXPECT_EQ(v.frame_index(), 0u);
  w->Hide();
  Advance(100);  // the tick due now still comes, then nothing more is scheduled
  EXPECT_EQ(loop.NextTimeout(), std::nullopt);
  // With animation off, showing the window again schedules no timer.
  v.SetAnimate(false);
  w->Show();
  Pump();
  EXPECT_EQ(loop.NextTimeout(), std::nullopt);
}

}  // namespace
}  // namespace brevlin::kit::testing
