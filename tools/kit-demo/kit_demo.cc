// brevlin-kit-demo: every widget of the kit in one 867 x 461 window on the SDL2 host
// (Windows: the Win32 host), for screenshots and for trying the widgets by hand.
//   --screenshot FILE  write what the window shows to FILE (PNG) shortly after start, exit
//   --exit-after MS    quit after MS milliseconds
//   --idle-cpu MS      stay idle (no animation) for MS milliseconds, print the CPU time used
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "platform/clock.h"
#include "platform/cpu_time.h"
#include "ui/kit/button.h"
#include "ui/kit/check_box.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/image_button.h"
#include "ui/kit/image_view.h"
#include "ui/kit/label.h"
#include "ui/kit/list_box.h"
#include "ui/kit/message_box.h"
#if BREVLIN_KIT_HTML
#include "ui/kit/page_view.h"
#endif
#include "ui/kit/progress_bar.h"
#include "ui/kit/tree_view.h"
#include "ui/kit/window.h"

#ifdef _WIN32
#include "ui/hosts/win32_host.h"
using DemoHost = brevlin::platform::Win32Host;
#else
#include "ui/hosts/sdl_host.h"
using DemoHost = brevlin::platform::SdlHost;
#endif

namespace kit = brevlin::kit;

namespace {

struct Options {
  std::string screenshot;
  long exit_after_ms = 0;
  long idle_cpu_ms = 0;
};

// Every option needs a value; the `value` lambda consumes it by advancing `i`. An unknown argument
// or a missing value prints usage and returns false, which main turns into exit code 2. strtol
// gives 0 for text that is not a number, which leaves that option off.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--screenshot" && (v = value())) {
      o.screenshot = v;
    } else if (a == "--exit-after" && (v = value())) {
      o.exit_after_ms = std::strtol(v, nullptr, 10);
    } else if (a == "--idle-cpu" && (v = value())) {
      o.idle_cpu_ms = std::strtol(v, nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: brevlin-kit-demo [--screenshot FILE] [--exit-after MS] [--idle-cpu MS]\n");
      return false;
    }
  }
  return true;
}

// Returns a one-frame picture of a horizontal pill with a vertical gradient.
kit::PicturePtr ButtonPicture(kit::Size size, kit::Color top, kit::Color bottom) {
  auto pic = std::make_shared<kit::Picture>();
  kit::Image img(size.width, size.height);
  kit::Canvas c(img);
  // A pill: each row spans the body between its two round ends, in the gradient's colour.
  const double r = size.height / 2.0;
  for (int y = 0; y < size.height; ++y) {
    const double dy = y + 0.5 - r;
    // The inset is taken at the row's centre: for height 20, r is 10; row 0 has dy = -9.5,
    // sqrt(100 - 90.25) is about 3.12, so the inset is 7; row 9 has dy = -0.5 and inset 0.
    // max(0.0, ...) keeps the root's argument non-negative.
    const int inset = static_cast<int>(std::lround(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
    // The mix weight runs from 0 on the first row to 255 on the last; max(1, ...) avoids dividing
    // by zero for a one-row picture.
    c.FillRect({inset, y, size.width - 2 * inset, 1}, top.Mix(bottom, y * 255 / std::max(1, size.height - 1)));
  }
  pic->frames.push_back(std::move(img));
  pic->delays_ms.push_back(0);
  return pic;
}

// An animated spinner, built as GIF frames are: full frames with their delays.
kit::PicturePtr Spinner() {
  auto pic = std::make_shared<kit::Picture>();
  pic->format = kit::ImageFormat::kGif;
  constexpr int kFrames = 8;
  for (int f = 0; f < kFrames; ++f) {
    kit::Image img(40, 40);
    kit::Canvas c(img);
    for (int i = 0; i < kFrames; ++i) {
      double a = (i * 2 * std::numbers::pi) / kFrames;
      // The dot at index f is fully opaque and each following dot 28 less: in frame f dot f+1 gets
      // 227 and dot f-1 gets 255 - 7*28 = 59, so the bright dot moves one place per frame.
      int alpha = 255 - ((i - f + kFrames) % kFrames) * 28;
      c.FillCircle({20 + static_cast<int>(14 * std::cos(a)), 20 + static_cast<int>(14 * std::sin(a))}, 4,
                   kit::Color::Rgba(255, 210, 60, static_cast<std::uint8_t>(alpha)));
    }
    pic->frames.push_back(std::move(img));
    pic->delays_ms.push_back(100);
  }
  return pic;
}

#if BREVLIN_KIT_HTML
constexpr const char* kDemoPage = "http://demo.invalid/notice.html";
constexpr const char* kDemoBanner = "http://demo.invalid/banner.png";
constexpr const char* kDemoHtml =
    "<html><body><h2>新区开放公告</h2>"
    "<p>欢迎来到<b>龙腾</b>世界！<font color=#d00000>今晚八点</font>新区开放，"
    "请先<a href='https://example.com/register'>注册账号</a>再开始游戏。</p>"
    "<center><img src='banner.png' alt='banner'></center>"
    "<ul><li>电信一区：火爆</li><li>网通二区：流畅</li></ul>"
    "<ol><li>下载客户端</li><li>选择服务器</li><li>开始游戏</li></ol>"
    "<hr><p>Links open in the system browser (http and https only).</p></body></html>";
#endif

kit::Font MakeFont(int size, kit::Color c, bool bold = false) { return {"", size, c, bold, false}; }

// Builds every widget in its constructor; `spinner` and `status` stay public so main and the click
// handlers can reach them.
class DemoWindow : public kit::Window {
 public:
  explicit DemoWindow(kit::EventLoop& loop)
      : kit::Window(loop, kit::WindowSpec{"brevlin-kit-demo", {0, 0, 867, 461}, true, false, true}) {
    SetColor(kit::Color::Rgb(24, 36, 58));
    Build();
  }

  kit::ImageView* spinner = nullptr;
  kit::Label* status = nullptr;

 private:
  void Build() {
    const kit::Color white = kit::Color::Rgb(255, 255, 255);
    auto& title = Add<kit::Label>();
    title.SetBounds({16, 10, 400, 24});
    title.SetFont(MakeFont(18, kit::Color::Rgb(255, 220, 120), true));
    title.SetCaption("Brevlin 控件演示");
    title.SetHint("按住标题可以拖动窗口");
    title.OnMouseDown = [](kit::Widget& w, const kit::MouseEvent& ev) { w.window()->BeginMoveDrag(ev); };

    auto& close = Add<kit::ImageButton>();
    close.SetBounds({867 - 40, 8, 28, 20});
    close.SetPicture(ButtonPicture({28, 20}, kit::Color::Rgb(230, 90, 90), kit::Color::Rgb(170, 30, 30)));
    close.SetPictureHot(ButtonPicture({28, 20}, kit::Color::Rgb(255, 130, 130), kit::Color::Rgb(200, 50, 50)));
    close.SetCaption("×");
    close.SetFont(MakeFont(14, white, true));
    close.SetHint("关闭");
    close.OnClick = [this](kit::Widget&) { event_loop().Quit(); };
    auto& minimise = Add<kit::ImageButton>();
    minimise.SetBounds({867 - 72, 8, 28, 20});
    minimise.SetPicture(ButtonPicture({28, 20}, kit::Color::Rgb(120, 150, 200), kit::Color::Rgb(60, 90, 150)));
    minimise.SetCaption("–");
    minimise.SetFont(MakeFont(14, white, true));
    minimise.SetHint("最小化");
    minimise.OnClick = [this](kit::Widget&) { Minimize(); };

    // The server tree: groups yellow, servers green when up and red when down.
    auto& tree = Add<kit::TreeView>();
    tree.SetBounds({16, 44, 200, 250});
    tree.SetColor(kit::Color::Rgb(14, 22, 38));
    tree.SetFont(MakeFont(12, white));
    const char* groups[] = {"电信一区", "网通二区", "双线三区"};
    for (int g = 0; g < 3; ++g) {
      auto& group = tree.AddNode(nullptr, groups[g]);
      for (int s = 0; s < 4; ++s) {
        // Each group gets four servers; substr(0, 6) keeps the first six bytes of the group's
        // name, and the bool stored with each node, false only for the third server, is read back
        // by the draw hook.
        tree.AddNode(&group, std::string(groups[g]).substr(0, 6) + " 服务器" + std::to_string(s + 1), s != 2);
      }
    }
    tree.FullExpand();
    tree.OnCustomDrawItem = [](kit::TreeView&, const kit::TreeNode& n, kit::TreeItemDraw& d) {
      if (n.Level() == 0) {
        d.font.color = kit::Color::Rgb(255, 255, 0);
      } else if (const bool* active = std::any_cast<bool>(&n.data)) {
        d.font.color = *active ? kit::Color::Rgb(0, 255, 0) : kit::Color::Rgb(255, 0, 0);
      }
    };

    auto& servers = Add<kit::ComboBox>();
    servers.SetBounds({16, 304, 200, 22});
    servers.SetItems({"电信一区 服务器1", "电信一区 服务器2", "网通二区 服务器1", "双线三区 服务器3"});
    servers.SetItemIndex(0);
    servers.SetStyle(kit::ComboStyle::kOwnerDrawVariable);
    servers.OnItemColor = [](kit::ComboBox&, int i, kit::ItemColors& c) {
      // Item 3 is drawn red except while selected.
      if (i == 3 && !c.selected) c.text = kit::Color::Rgb(220, 0, 0);
    };
    auto& sizes = Add<kit::ComboBox>();
    sizes.SetBounds({16, 334, 200, 22});
    sizes.SetItems({"800x600", "1024x768", "1280x1024"});
    sizes.SetItemIndex(0);

#if BREVLIN_KIT_HTML
    // The notice page. The launcher's HTTP client is wired in by the application; the
    // demo serves its page and picture from memory under an address of its own.
    auto& page = Add<kit::PageView>();
    page.SetBounds({232, 44, 380, 250});
    // Only the page and its banner are served, the banner as a pill picture encoded as PNG; any
    // other address is reported as a failed fetch.
    page.SetFetcher([](const std::string& url, kit::PageView::FetchDone done) {
      if (url == kDemoPage) {
        done(true, kDemoHtml);
      } else if (url == kDemoBanner) {
        auto png = kit::EncodePng(
            ButtonPicture({300, 36}, kit::Color::Rgb(255, 190, 60), kit::Color::Rgb(200, 90, 0))->first());
        done(true, std::string(png.begin(), png.end()));
      } else {
        done(false, {});
      }
    });
    page.Navigate(kDemoPage);
#endif

    // Account fields.
    int y = 44;
    // Puts a label at x 628 and an edit box at x 700 on one row, limits the edit to 10 characters,
    // lets `setup` configure it and moves down 28 pixels.
    auto field = [&](const char* label, std::function<void(kit::EditBox&)> setup) {
      auto& l = Add<kit::Label>();
      l.SetBounds({628, y + 2, 70, 20});
      l.SetFont(MakeFont(12, white));
      l.SetCaption(label);
      auto& e = Add<kit::EditBox>();
      e.SetBounds({700, y, 150, 21});
      e.SetMaxLength(10);
      setup(e);
      y += 28;
    };
    field("注册帐号", [](kit::EditBox& e) { e.SetHint("ID必须至少有4位。"); });
    field("帐号密码", [](kit::EditBox& e) {
      e.SetPasswordChar(U'*');
      e.SetText("secret");
    });
    field("游戏新密码", [](kit::EditBox& e) {
      e.SetReadOnly(true);
      e.SetText("只读文本");
    });
    field("身份证号", [](kit::EditBox& e) {
      e.SetText("0123456");
      e.SetEnabled(false);
    });
    auto& full = Add<kit::CheckBox>();
    full.SetBounds({700, y, 150, 17});
    full.SetFont(MakeFont(12, white));
    full.SetCaption("全屏模式");
    y += 26;
    auto& list = Add<kit::ListBox>();
    list.SetBounds({700, y, 150, 78});
    for (const char* s : {"800x600", "1024x768", "1280x1024", "1600x900", "1920x1080"}) list.AddItem(s);
    list.SetItemIndex(1);

    // Message boxes and a modal dialog.
    int bx = 628;
    // Lays buttons in one row at y 304, 56 pixels apart from x 628: 628, 684, 740, 796.
    auto button = [&](const char* caption, std::function<void()> action) {
      auto& b = Add<kit::Button>();
      b.SetBounds({bx, 268 + 36, 52, 25});
      b.SetCaption(caption);
      b.OnClick = [action](kit::Widget&) { action(); };
      bx += 56;
    };
    button("信息", [this] {
      kit::ShowMessageBox(event_loop(), this, "注册成功！", "提示信息", kit::MessageButtons::kOk,
                          kit::MessageIcon::kInformation);
    });
    button("警告", [this] {
      kit::ShowMessageBox(event_loop(), this, "两次密码输入不一致！", "提示信息", kit::MessageButtons::kYesNo,
                          kit::MessageIcon::kWarning);
    });
    button("错误", [this] {
      kit::ShowMessageBox(event_loop(), this, "连接服务器失败。", "提示信息", kit::MessageButtons::kOk,
                          kit::MessageIcon::kError);
    });
    button("对话框", [this] { ShowDialog(); });

    // Progress bars in each style.
    int py = 310;
    for (auto style : {kit::ProgressStyle::kBlue, kit::ProgressStyle::kRed, kit::ProgressStyle::kGreen,
                       kit::ProgressStyle::kCustom}) {
      auto& p = Add<kit::ProgressBar>();
      p.SetBounds({232, py, 380, 14});
      p.SetStyle(style);
      p.SetColors({kit::Color::Rgb(255, 220, 120), kit::Color::Rgb(200, 120, 0)});
      p.SetBackgroundColor(kit::Color::Rgb(40, 52, 76));
      // The bar's position depends on the style's numeric value, so each style shows a different
      // fill; bars sit 20 pixels apart from y 310.
      p.SetPosition(25 + static_cast<int>(style) * 22);
      py += 20;
    }

    // The skin's picture buttons, one disabled.
    int ix = 232;
    // Four buttons 97 pixels apart from x 232; the captions are string literals, so capturing the
    // pointers in the click handlers stays valid.
    for (const char* caption : {"开始游戏", "注册账号", "修改密码", "找回密码"}) {
      auto& b = Add<kit::ImageButton>();
      b.SetBounds({ix, 398, 88, 30});
      b.SetPicture(ButtonPicture({88, 30}, kit::Color::Rgb(80, 150, 230), kit::Color::Rgb(30, 80, 170)));
      b.SetPictureHot(ButtonPicture({88, 30}, kit::Color::Rgb(120, 190, 255), kit::Color::Rgb(50, 110, 210)));
      b.SetPictureDown(ButtonPicture({88, 30}, kit::Color::Rgb(30, 80, 170), kit::Color::Rgb(20, 50, 120)));
      b.SetPictureDisabled(ButtonPicture({88, 30}, kit::Color::Rgb(160, 160, 160), kit::Color::Rgb(110, 110, 110)));
      b.SetCaption(caption);
      b.SetFont(MakeFont(13, white, true));
      b.OnClick = [this, caption](kit::Widget&) { status->SetCaption(std::string("点击了 ") + caption); };
      // One button is disabled so its disabled picture is shown.
      if (std::string(caption) == "找回密码") b.SetEnabled(false);
      ix += 97;
    }

    spinner = &Add<kit::ImageView>();
    spinner->SetBounds({16, 380, 40, 40});
    spinner->SetPicture(Spinner());

    status = &Add<kit::Label>();
    status->SetBounds({64, 392, 160, 40});
    status->SetFont(MakeFont(12, kit::Color::Rgb(0, 255, 0)));
    status->SetWordWrap(true);
    status->SetCaption("正在检查更新……");
    status->OnMouseDown = [](kit::Widget& w, const kit::MouseEvent& ev) { w.window()->BeginMoveDrag(ev); };
  }

  // The dialog is a local window: its result is read right after ShowModal returns and it is
  // destroyed when this method ends.
  void ShowDialog() {
    kit::Window dialog(event_loop(), kit::WindowSpec{"修改密码", {0, 0, 268, 177}, true, true, false});
    dialog.SetColor(kit::Color::Rgb(40, 56, 86));
    int y = 16;
    for (const char* label : {"游戏帐号", "原来密码", "新的密码"}) {
      auto& l = dialog.Add<kit::Label>();
      l.SetBounds({16, y + 2, 70, 20});
      l.SetFont(MakeFont(12, kit::Color::Rgb(255, 255, 255)));
      l.SetCaption(label);
      auto& e = dialog.Add<kit::EditBox>();
      e.SetBounds({90, y, 160, 21});
      e.SetMaxLength(10);
      // All rows but the first, which starts at y 16, mask their input.
      if (y > 16) e.SetPasswordChar(U'*');
      y += 30;
    }
    auto& ok = dialog.Add<kit::Button>();
    ok.SetBounds({50, 130, 75, 25});
    ok.SetCaption("确定");
    ok.SetModalResult(kit::ModalResult::kOk);
    auto& cancel = dialog.Add<kit::Button>();
    cancel.SetBounds({143, 130, 75, 25});
    cancel.SetCaption("取消");
    cancel.SetModalResult(kit::ModalResult::kCancel);
    dialog.SetDefaultButton(&ok);
    dialog.SetCancelButton(&cancel);
    dialog.CenterOver(*this);
    kit::ModalResult r = dialog.ShowModal();
    status->SetCaption(r == kit::ModalResult::kOk ? "对话框：确定" : "对话框：取消");
  }
};

}  // namespace

// Returns 2 for bad options, 1 when the host cannot start, no suitable font is found or the
// screenshot cannot be written, else 0.
int main(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, opt)) return 2;
  std::string error;
  auto host = DemoHost::Create(&error);
  if (!host) {
    std::fprintf(stderr, "brevlin-kit-demo: %s\n", error.c_str());
    return 1;
  }
  if (!kit::FontLibrary::Instance().Default()) {
    std::fprintf(stderr, "brevlin-kit-demo: no font with Chinese characters found\n");
    return 1;
  }
  int rc = 0;
  {
    kit::EventLoop loop(*host, brevlin::platform::SystemClock());
    DemoWindow window(loop);
    window.OnCloseRequest = [&](kit::Window&) { loop.Quit(); };
    window.Show();
    if (opt.exit_after_ms > 0) loop.StartTimer(static_cast<std::uint32_t>(opt.exit_after_ms), [&] { loop.Quit(); });
    if (!opt.screenshot.empty()) {
      loop.StartTimer(
          500,
          [&] {
            // The capture runs 500 ms after start so the window has been drawn; a failure sets rc
            // to 1 but still quits.
            auto shot = host->Capture(window.host_window().id());
            if (!shot || !kit::WritePng(*shot, opt.screenshot)) {
              std::fprintf(stderr, "brevlin-kit-demo: cannot write %s\n", opt.screenshot.c_str());
              rc = 1;
            }
            loop.Quit();
          },
          false);
    }
    double cpu_start = 0;
    std::uint32_t wall_start = 0;
    if (opt.idle_cpu_ms > 0) {
      // Turning the animation off leaves nothing that needs redrawing, so only idle work is
      // measured.
      window.spinner->SetAnimate(false);
      loop.RunPending();  // the first frame is no idle work
      cpu_start = brevlin::platform::ProcessCpuMs();
      wall_start = loop.Now();
      loop.StartTimer(
          static_cast<std::uint32_t>(opt.idle_cpu_ms), [&] { loop.Quit(); }, false);
    }
    loop.Run();
    if (opt.idle_cpu_ms > 0) {
      const double cpu_ms = brevlin::platform::ProcessCpuMs() - cpu_start;
      // CPU time and wall time are both differences from the values taken just before the loop
      // ran.
      std::printf("idle: %.1f ms CPU in %u ms\n", cpu_ms, loop.Now() - wall_start);
    }
  }
  return rc;
}
