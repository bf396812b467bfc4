// Frames of the UI kit: an 867 x 461 window (the main window's size) with 30 widgets of
// every kind, drawn on the offscreen host. Goal: a full frame well under a 60 Hz frame
// (16.7 ms); a small change costs a fraction of that because only its rectangle is drawn.
// Keyed: the same window keying out its colour with the backdrop picture gone (as the
// main window on a 32-bit display), so the bare areas are holes; reading the shape of a
// whole frame and of a small change shows what the cut adds to painting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/manual_clock.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/button.h"
#include "ui/kit/check_box.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/image_button.h"
#include "ui/kit/image_view.h"
#include "ui/kit/label.h"
#include "ui/kit/list_box.h"
#include "ui/kit/page_view.h"
#include "ui/kit/progress_bar.h"
#include "ui/kit/text.h"
#include "ui/kit/tree_view.h"
#include "ui/kit/window.h"
#include "ui/kit/window_shape.h"

namespace kit = brevlin::kit;

namespace {

kit::PicturePtr Picture(kit::Size s, kit::Color c) {
  auto p = std::make_shared<kit::Picture>();
  kit::Image img(s.width, s.height);
  kit::Canvas canvas(img);
  canvas.FillGradientV({0, 0, s.width, s.height}, c, c.Mix(kit::Color::Rgb(0, 0, 0), 90));
  p->frames.push_back(std::move(img));
  p->delays_ms.push_back(0);
  return p;
}

struct Scene {
  kit::OffscreenHost host;
  brevlin::testing::ManualClock clock;  // stands still: only what the scene asks for is painted
  kit::EventLoop loop{host, clock};
  std::unique_ptr<kit::Window> window;
  kit::Label* status = nullptr;
  int widgets = 0;

  explicit Scene(bool keyed = false) {
    window = std::make_unique<kit::Window>(loop, kit::WindowSpec{"bench", {0, 0, 867, 461}, true, false, false});
    kit::Window& w = *window;
    w.SetColor(kit::Color::Rgb(24, 36, 58));
    auto count = [this](kit::Widget& x) -> kit::Widget& {
      ++widgets;
      return x;
    };
    auto& backdrop = w.Add<kit::ImageView>();
    count(backdrop).SetBounds({0, 0, 867, 461});
    backdrop.SetPicture(Picture({867, 461}, kit::Color::Rgb(40, 70, 120)));
    if (keyed) {
      backdrop.SetVisible(false);
      w.SetKeyColor(w.color());
    }
    auto& tree = w.Add<kit::TreeView>();
    count(tree).SetBounds({16, 44, 200, 250});
    for (int g = 0; g < 3; ++g) {
      auto& group = tree.AddNode(nullptr, "电信一区 " + std::to_string(g));
      for (int s = 0; s < 5; ++s) tree.AddNode(&group, "龙腾服务器 " + std::to_string(s));
    }
    tree.FullExpand();
    for (int i = 0; i < 2; ++i) {
      auto& c = w.Add<kit::ComboBox>();
      count(c).SetBounds({16, 304 + 30 * i, 200, 22});
      c.SetItems({"电信一区 服务器1", "网通二区 服务器2"});
      c.SetItemIndex(0);
    }
    auto& page = w.Add<kit::PageView>();
    count(page).SetBounds({232, 44, 380, 250});
    page.SetHtml(
        "<h2>新区开放公告</h2><p>欢迎来到<b>龙腾</b>世界！新区今晚开放，请先<a href='r'>注册账号</a>。</p>"
        "<ul><li>电信一区：火爆</li><li>网通二区：流畅</li></ul><p>Latin text in the notice as well.</p>",
        "http://bench.invalid/");
    for (int i = 0; i < 4; ++i) {
      auto& l = w.Add<kit::Label>();
      count(l).SetBounds({628, 46 + 28 * i, 70, 20});
      l.SetFont({"", 12, kit::Color::Rgb(255, 255, 255), false, false});
      l.SetCaption("注册帐号");
      auto& e = w.Add<kit::EditBox>();
      count(e).SetBounds({700, 44 + 28 * i, 150, 21});
      e.SetText(i == 1 ? "secret" : "账号文本");
      if (i == 1) e.SetPasswordChar(U'*');
    }
    auto& check = w.Add<kit::CheckBox>();
    count(check).SetBounds({700, 160, 150, 17});
    check.SetCaption("全屏模式");
    auto& list = w.Add<kit::ListBox>();
    count(list).SetBounds({700, 186, 150, 78});
    for (const char* s : {"800x600", "1024x768", "1280x1024", "1600x900", "1920x1080"}) list.AddItem(s);
    for (int i = 0; i < 4; ++i) {
      auto& b = w.Add<kit::Button>();
      count(b).SetBounds({628 + 56 * i, 304, 52, 25});
      b.SetCaption("信息");
      auto& p = w.Add<kit::ProgressBar>();
      count(p).SetBounds({232, 310 + 20 * i, 380, 14});
      p.SetStyle(static_cast<kit::ProgressStyle>(i));
      p.SetPosition(30 + 15 * i);
      auto& ib = w.Add<kit::ImageButton>();
      count(ib).SetBounds({232 + 97 * i, 398, 88, 30});
      ib.SetPicture(Picture({88, 30}, kit::Color::Rgb(80, 150, 230)));
      ib.SetCaption("开始游戏");
    }
    auto& title = w.Add<kit::Label>();
    count(title).SetBounds({16, 10, 400, 24});
    title.SetFont({"", 18, kit::Color::Rgb(255, 220, 120), true, false});
    title.SetCaption("Brevlin 控件演示");
    auto& hint = w.Add<kit::Label>();
    count(hint).SetBounds({628, 340, 220, 40});
    hint.SetWordWrap(true);
    hint.SetCaption("请输入您的全名，请正确输入,这是你找回密码的依据之一。");
    status = &w.Add<kit::Label>();
    count(*status).SetBounds({64, 392, 160, 40});
    status->SetCaption("正在检查更新");
    w.Show();
    loop.RunPending();  // first frame: layout, glyph cache
  }
};

void BM_FullFrame867x461With30Widgets(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.window->InvalidateRect(scene.window->ClientRect());
    scene.window->PaintIfDirty();
  }
  state.counters["widgets"] = scene.widgets;
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullFrame867x461With30Widgets)->Unit(benchmark::kMillisecond);

void BM_StatusLineChange(benchmark::State& state) {
  Scene scene;
  int n = 0;
  for (auto _ : state) {
    scene.status->SetCaption(n++ % 2 ? "正在检查更新" : "更新完成");
    scene.window->PaintIfDirty();
  }
}
BENCHMARK(BM_StatusLineChange)->Unit(benchmark::kMicrosecond);

void BM_KeyedFullFrame867x461(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) {
    scene.window->InvalidateRect(scene.window->ClientRect());
    scene.window->PaintIfDirty();
  }
  state.counters["shape_rects"] = static_cast<double>(scene.window->shape().Rects().size());
}
BENCHMARK(BM_KeyedFullFrame867x461)->Unit(benchmark::kMillisecond);

void BM_KeyedShapeOfAWholeFrame(benchmark::State& state) {
  // What a key change or a resize costs on top of the paint: every row read, the bands built.
  Scene scene(true);
  const kit::Image& frame = scene.window->frame();
  const kit::Pixel key = kit::Premultiply(scene.window->color());
  for (auto _ : state) {
    kit::WindowShape shape(frame, key);
    benchmark::DoNotOptimize(shape.Rects());
  }
}
BENCHMARK(BM_KeyedShapeOfAWholeFrame)->Unit(benchmark::kMicrosecond);

void BM_KeyedStatusLineChange(benchmark::State& state) {
  // Against BM_StatusLineChange: the rows of a small change are read again, the shape
  // stays, the host hears nothing.
  Scene scene(true);
  int n = 0;
  for (auto _ : state) {
    scene.status->SetCaption(n++ % 2 ? "正在检查更新" : "更新完成");
    scene.window->PaintIfDirty();
  }
}
BENCHMARK(BM_KeyedStatusLineChange)->Unit(benchmark::kMicrosecond);

void BM_IdleTurn(benchmark::State& state) {
  // What an idle loop does per wake-up: no timers, nothing dirty, nothing drawn.
  Scene scene;
  for (auto _ : state) scene.loop.RunPending();
  if (scene.loop.NextTimeout()) state.SkipWithError("an idle window should need no timer");
}
BENCHMARK(BM_IdleTurn)->Unit(benchmark::kMicrosecond);

void BM_WrapChineseParagraph(benchmark::State& state) {
  kit::Font f;
  f.size = 12;
  const std::string text =
      "您的密码可以是字符及数字的组合，密码的最少长度是4位。请输入您的全名，请正确输入,这是你找回密码的依据之一。";
  for (auto _ : state) benchmark::DoNotOptimize(kit::WrapText(f, text, 200));
}
BENCHMARK(BM_WrapChineseParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
