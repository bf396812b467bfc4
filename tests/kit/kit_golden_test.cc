// Every widget drawn in each of its states, compared with reviewed golden images.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/check_box.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/image_button.h"
#include "ui/kit/image_view.h"
#include "ui/kit/label.h"
#include "ui/kit/list_box.h"
#include "ui/kit/message_box.h"
#include "ui/kit/progress_bar.h"
#include "ui/kit/text.h"
#include "ui/kit/tree_view.h"

namespace brevlin::kit::testing {
namespace {

// The default state list for States. Tests that pass no list of their own render all five states
// in this order, so changing the list changes every golden image built from it.
const std::vector<State> kAllStates = {State::kNormal, State::kHover, State::kPressed, State::kFocused,
                                       State::kDisabled};

// Adds States on top of KitTest, passing the fixture's host and loop to RenderStates. A test then
// supplies only a cell size and a factory that adds one widget.
class GoldenTest : public KitTest {
 protected:
  // make receives a Window, must add one widget to it and return a reference to that widget. The
  // returned Image is what the test stacks or compares.
  Image States(Size cell, const std::function<Widget&(Window&)>& make, const std::vector<State>& states = kAllStates) {
    return RenderStates(host, loop, cell, make, states);
  }
};

// Draws on a Canvas over a plain white Image rather than through widgets, so this golden records
// the text renderer alone: three single-line runs with different fonts at the top, then three
// wrapping boxes below.
TEST_F(GoldenTest, ChineseTextSizesStylesAndAlignment) {
  auto w = MakeWindow({360, 150});
  Image frame(360, 150, Premultiply(Color::Rgb(255, 255, 255)));
  Canvas c(frame);
  Font f = DefaultFont();
  c.DrawString(f, "服务器列表", {4, 4});
  f.size = 16;
  f.bold = true;
  f.color = Color::Rgb(200, 0, 0);
  c.DrawString(f, "开始游戏", {100, 2});
  // Resets f to the default font, so the bold from the red run does not carry over into the
  // underlined blue run.
  f = DefaultFont();
  f.size = 14;
  f.underline = true;
  f.color = Color::Rgb(0, 0, 200);
  c.DrawString(f, "注册账号 Register", {200, 4});
  // Word wrap between CJK characters and at spaces, with each alignment.
  Font body = DefaultFont();
  TextBoxOptions opt;
  opt.wrap = true;
  const char* text = "您的密码可以是字符及数字的组合，密码的最少长度是4位。 Mixed words wrap too.";
  int x = 4;
  // Each box is 110x110 at y 30, framed one pixel outside by a 112x112 rectangle. x steps by 118,
  // giving 4, 122 and 240, so the right box ends at 350, inside the 360-pixel frame.
  for (HAlign a : {HAlign::kLeft, HAlign::kCenter, HAlign::kRight}) {
    opt.align = a;
    c.FrameRect({x - 1, 29, 112, 112}, Color::Rgb(220, 220, 220));
    c.DrawTextBox(body, text, {x, 30, 110, 110}, opt);
    x += 118;
  }
  ExpectGolden(frame, "text_cjk");
}

// One button with a CJK caption, drawn in all five default states.
TEST_F(GoldenTest, Button) {
  ExpectGolden(States({90, 34},
                      [](Window& w) -> Widget& {
                        auto& b = w.Add<Button>();
                        b.SetBounds({7, 4, 75, 25});
                        b.SetCaption("开始游戏");
                        return b;
                      }),
               "button");
}

// The top row gives the button a picture for every state plus a white caption. The bottom row
// gives it only the normal picture. Stack joins both rows into one golden image.
TEST_F(GoldenTest, ImageButtonShowsThePictureOfEachState) {
  auto normal = SolidPicture({60, 24}, Color::Rgb(60, 120, 200), true);
  auto hot = SolidPicture({60, 24}, Color::Rgb(90, 170, 250), true);
  auto down = SolidPicture({60, 24}, Color::Rgb(20, 60, 140), true);
  auto disabled = SolidPicture({60, 24}, Color::Rgb(170, 170, 170), true);
  // Every picture is 60x24, the same as the button's bounds, so these rows do not depend on how a
  // picture of another size would be placed.
  Image with_all = States({70, 30}, [&](Window& w) -> Widget& {
    auto& b = w.Add<ImageButton>();
    b.SetBounds({5, 3, 60, 24});
    b.SetPicture(normal);
    b.SetPictureHot(hot);
    b.SetPictureDown(down);
    b.SetPictureDisabled(disabled);
    b.SetCaption("注册");
    b.SetFont({"", 12, Color::Rgb(255, 255, 255), true, false});
    return b;
  });
  // Only a normal picture: every state falls back to it.
  Image only_normal = States({70, 30}, [&](Window& w) -> Widget& {
    auto& b = w.Add<ImageButton>();
    b.SetBounds({5, 3, 60, 24});
    b.SetPicture(normal);
    return b;
  });
  ExpectGolden(Stack({with_all, only_normal}), "image_button");
}

// make(checked) returns a factory that captures checked by value. checked is a parameter of the
// outer lambda and ends when make returns, so capturing it by reference would leave the factory
// pointing at nothing. The unchecked row is stacked above the checked row.
TEST_F(GoldenTest, CheckBox) {
  auto make = [](bool checked) {
    return [checked](Window& w) -> Widget& {
      auto& b = w.Add<CheckBox>();
      b.SetBounds({4, 4, 92, 17});
      b.SetCaption("全屏模式");
      b.SetChecked(checked);
      return b;
    };
  };
  ExpectGolden(Stack({States({100, 25}, make(false)), States({100, 25}, make(true))}), "check_box");
}

// Five labels on a dark window, each varying one property: the transparent default, opaque and
// centred on both axes, wrapped bold text, disabled, and a caption longer than its 60-pixel width.
TEST_F(GoldenTest, Label) {
  auto w = MakeWindow({300, 110}, Color::Rgb(40, 60, 90));
  // The shared white font is set before setup runs, so a case can still override it, as the
  // wrapped label does.
  auto add = [&](Rect r, std::function<void(Label&)> setup) {
    auto& l = w->Add<Label>();
    l.SetBounds(r);
    l.SetFont({"", 12, Color::Rgb(255, 255, 255), false, false});
    setup(l);
  };
  add({4, 4, 140, 20}, [](Label& l) { l.SetCaption("信息提示 transparent"); });
  add({150, 4, 140, 20}, [](Label& l) {
    l.SetCaption("opaque, centred");
    l.SetTransparent(false);
    l.SetColor(Color::Rgb(0, 128, 0));
    l.SetAlignment(HAlign::kCenter);
    l.SetLayout(VAlign::kCenter);
  });
  add({4, 30, 140, 70}, [](Label& l) {
    l.SetCaption("此功能暂未开放！！！这是一个会自动换行的较长文本。");
    l.SetWordWrap(true);
    l.SetFont({"", 12, Color::Rgb(0, 255, 0), true, false});
    l.SetAlignment(HAlign::kCenter);
  });
  add({150, 30, 140, 20}, [](Label& l) {
    l.SetCaption("disabled 禁用");
    l.SetEnabled(false);
  });
  add({150, 55, 60, 20}, [](Label& l) { l.SetCaption("clipped at the label's edge"); });
  // The labels have only been added at this point; pumping lets the loop run its pending work
  // before the frame is read.
  Pump();
  ExpectGolden(w->frame(), "label");
}

// A grid of four styles by positions 0, 37 and 100. x steps by 108 (4, 112, 220) and y steps by 22
// (4, 26, 48, 70), which leaves the extra row at y 92, ending at 108 inside the 110-pixel window.
TEST_F(GoldenTest, ProgressBarStylesAndPositions) {
  auto w = MakeWindow({330, 110}, Color::Rgb(250, 250, 250));
  int y = 4;
  for (ProgressStyle s : {ProgressStyle::kBlue, ProgressStyle::kRed, ProgressStyle::kGreen, ProgressStyle::kCustom}) {
    int x = 4;
    for (int pos : {0, 37, 100}) {
      auto& p = w->Add<ProgressBar>();
      p.SetBounds({x, y, 100, 16});
      p.SetStyle(s);
      // The custom colours are set on every bar, not only on kCustom bars, so the rows for the
      // other styles also record how those styles draw with colours set.
      p.SetColors({Color::Rgb(255, 220, 120), Color::Rgb(200, 120, 0)});
      p.SetPosition(pos);
      x += 108;
    }
    y += 22;
  }
  auto& disabled = w->Add<ProgressBar>();
  disabled.SetBounds({4, y, 100, 16});
  disabled.SetPosition(60);
  disabled.SetEnabled(false);
  auto& transparent = w->Add<ProgressBar>();
  transparent.SetBounds({112, y, 100, 16});
  transparent.SetTransparent(true);
  transparent.SetStyle(ProgressStyle::kBlue);
  transparent.SetPosition(50);
  auto& empty_range = w->Add<ProgressBar>();  // min = max = 0, as after a reset
  empty_range.SetBounds({220, y, 100, 16});
  empty_range.SetMax(0);
  Pump();
  ExpectGolden(w->frame(), "progress_bar");
}

// Four rows are stacked: every state, the password character, the read-only and selection pair,
// and the composition case.
TEST_F(GoldenTest, EditBox) {
  auto make = [](std::function<void(EditBox&)> setup) {
    return [setup](Window& w) -> Widget& {
      auto& e = w.Add<EditBox>();
      e.SetBounds({4, 4, 112, 21});
      e.SetText("注册帐号abc");
      setup(e);
      return e;
    };
  };
  Image states = States({120, 29}, make([](EditBox&) {}));
  // The password row is rendered only in the normal and focused states.
  Image special =
      States({120, 29}, make([](EditBox& e) { e.SetPasswordChar(U'*'); }), {State::kNormal, State::kFocused});
  // Read-only, a selection, and IME composition text in the middle.
  auto w = MakeWindow({360, 29});
  auto& ro = w->Add<EditBox>();
  ro.SetBounds({4, 4, 112, 21});
  ro.SetText("游戏新密码");
  ro.SetReadOnly(true);
  auto& sel = w->Add<EditBox>();
  sel.SetBounds({124, 4, 112, 21});
  sel.SetText("选择一部分");
  sel.SetFocus();
  sel.Select(1, 3);
  Pump();
  Image row3 = w->frame();
  // The composition case gets a window of its own. Keys and composition are sent to a window, and
  // in w the box sel already holds focus.
  auto w2 = MakeWindow({120, 29});
  auto& ime = w2->Add<EditBox>();
  ime.SetBounds({4, 4, 112, 21});
  ime.SetText("ab");
  ime.SetFocus();
  host.Key(Id(*w2), Key::kLeft);
  host.Compose(Id(*w2), "服务", 2);
  Pump();
  ExpectGolden(Stack({states, special, row3, w2->frame()}), "edit_box");
}

// The top row shows the closed box in four states, with no pressed state. Below it, a separate
// window shows the list opened by a real click, with item 2 recoloured red by OnItemColor.
TEST_F(GoldenTest, ComboBoxClosedAndOpenWithOwnerColours) {
  auto make = [](Window& w) -> Widget& {
    auto& c = w.Add<ComboBox>();
    c.SetBounds({4, 4, 130, 22});
    c.SetItems({"800x600", "1024x768", "1280x1024"});
    c.SetItemIndex(1);
    return c;
  };
  Image states = States({140, 30}, make, {State::kNormal, State::kHover, State::kFocused, State::kDisabled});
  auto w = MakeWindow({200, 130});
  auto& c = w->Add<ComboBox>();
  c.SetBounds({4, 4, 150, 22});
  c.SetItems({"一区 电信", "二区 网通", "三区 维护中", "四区"});
  c.SetItemIndex(0);
  c.OnItemColor = [](ComboBox&, int i, ItemColors& col) {
    if (i == 2) col.text = Color::Rgb(255, 0, 0);
  };
  ClickOn(c);
  // The y value evaluates to 53, which is 27 pixels below the closed box's bottom edge at 4 + 22 =
  // 26.
  host.MouseMove(Id(*w), {40, 4 + 22 + 2 + 17 + 8});  // hover the second item
  Pump();
  // Confirms that the click opened the list and that moving the mouse did not close it before the
  // frame is taken.
  EXPECT_TRUE(c.dropped_down());
  ExpectGolden(Stack({states, w->frame()}), "combo_box");
}

// Eight items in a box 70 pixels high, with item 1 selected and item 2 drawn green. It is rendered
// in the normal, focused and disabled states.
TEST_F(GoldenTest, ListBoxWithSelectionOwnerColoursAndScrollBar) {
  auto make = [](Window& w) -> Widget& {
    auto& l = w.Add<ListBox>();
    l.SetBounds({4, 4, 120, 70});
    for (int i = 1; i <= 8; ++i) l.AddItem("服务器 " + std::to_string(i));
    l.SetItemIndex(1);
    l.OnItemColor = [](ListBox&, int i, ItemColors& c) {
      if (i == 2) c.text = Color::Rgb(0, 160, 0);
    };
    return l;
  };
  ExpectGolden(States({130, 80}, make, {State::kNormal, State::kFocused, State::kDisabled}), "list_box");
}

// Builds two populated groups and one empty group, expands everything, then collapses the second
// group. The draw hook colours the text by level and by the int passed to AddNode.
TEST_F(GoldenTest, TreeViewWithGroupColoursSelectionAndScrolling) {
  auto make = [](bool scrolled) {
    return [scrolled](Window& w) -> Widget& {
      auto& t = w.Add<TreeView>();
      t.SetBounds({4, 4, 150, 110});
      t.SetColor(Color::Rgb(20, 30, 50));
      t.SetFont({"", 12, Color::Rgb(255, 255, 255), false, false});
      auto& g1 = t.AddNode(nullptr, "电信区", 0);
      t.AddNode(&g1, "龙腾一区", 1);
      auto& sel = t.AddNode(&g1, "龙腾二区", 2);
      t.AddNode(&g1, "维护中", 0);
      auto& g2 = t.AddNode(nullptr, "网通区", 0);
      t.AddNode(&g2, "王者归来", 1);
      t.AddNode(nullptr, "空组", 0);
      t.FullExpand();
      t.Expand(&g2, false);
      t.OnCustomDrawItem = [](TreeView&, const TreeNode& n, TreeItemDraw& d) {
        if (n.Level() == 0) {
          d.font.color = Color::Rgb(255, 255, 0);
        } else if (std::any_cast<int>(n.data) != 0) {
          d.font.color = Color::Rgb(0, 255, 0);
        } else {
          d.font.color = Color::Rgb(255, 0, 0);
        }
      };
      t.Select(&sel);
      // The scrolled variant expands the second group again, then shrinks the tree to 60 pixels
      // and starts it at row 2. The image then shows the tree scrolled part way down.
      if (scrolled) {
        t.Expand(&g2, true);
        t.SetHeight(60);
        t.SetTopRow(2);
      }
      return t;
    };
  };
  Image states = States({160, 120}, make(false), {State::kNormal, State::kFocused, State::kDisabled});
  Image scrolled = States({160, 120}, make(true), {State::kNormal});
  ExpectGolden(Stack({states, scrolled}), "tree_view");
}

// Four views, each 60 pixels square, at x 4, 70, 136 and 202. Mode 0 sets no flags, mode 1
// centres, mode 2 stretches, and mode 3 stretches, centres and keeps proportions with the wider
// 40x20 picture. An animated view follows at x 268.
TEST_F(GoldenTest, ImageViewPlacementAndGifFrames) {
  auto w = MakeWindow({330, 70}, Color::Rgb(230, 230, 230));
  auto pic = SolidPicture({24, 16}, Color::Rgb(200, 60, 60));
  auto round = SolidPicture({40, 20}, Color::Rgb(40, 160, 60), true);
  int x = 4;
  for (int mode = 0; mode < 4; ++mode) {
    auto& v = w->Add<ImageView>();
    v.SetBounds({x, 4, 60, 60});
    v.SetPicture(mode == 3 ? round : pic);
    v.SetCenter(mode == 1 || mode == 3);
    v.SetStretch(mode >= 2);
    v.SetProportional(mode == 3);
    x += 66;
  }
  std::string error;
  auto gif = DecodePicture(MakeGif(20, 20, {Color::Rgb(0, 0, 255), Color::Rgb(255, 128, 0)}, {10, 30}), &error);
  // Stops the test, printing the decoder's message, before a failed decode could be dereferenced
  // below.
  ASSERT_TRUE(gif) << error;
  auto& anim = w->Add<ImageView>();
  anim.SetBounds({x, 4, 20, 20});
  anim.SetPicture(std::make_shared<Picture>(*gif));
  Pump();
  Advance(100);  // the second frame
  ExpectGolden(w->frame(), "image_view");
}

// The three message boxes differ in icon and buttons but share the same message and title. Each
// frame is copied into boxes before box goes out of scope at the end of its iteration.
TEST_F(GoldenTest, MessageBoxIconsAndButtons) {
  std::vector<Image> boxes;
  for (auto [icon, buttons] : {std::pair{MessageIcon::kInformation, MessageButtons::kOk},
                               std::pair{MessageIcon::kWarning, MessageButtons::kYesNo},
                               std::pair{MessageIcon::kError, MessageButtons::kOkCancel}}) {
    MessageDialog box(loop, "两次密码输入不一致！", "提示信息", buttons, icon);
    box.Show();
    Pump();
    boxes.push_back(box.frame());
  }
  ExpectGolden(Stack(boxes), "message_box");
}

// The pointer rests at (20, 20), inside the edit box whose bounds span x 10 to 110 and y 10 to 31.
TEST_F(GoldenTest, TooltipShowsTheHintAfterThePause) {
  auto w = MakeWindow({260, 90});
  auto& e = w->Add<EditBox>();
  e.SetBounds({10, 10, 100, 21});
  e.SetHint("您的密码可以是字符及数字的组合，密码的最少长度是4位。");
  host.MouseMove(Id(*w), {20, 20});
  Pump();
  EXPECT_FALSE(w->tooltip_showing());
  Advance(w->hint_pause_ms);
  // ASSERT rather than EXPECT, so no golden comparison runs against a frame that has no tooltip in
  // it.
  ASSERT_TRUE(w->tooltip_showing());
  ExpectGolden(w->frame(), "tooltip");
  // After a further hint_hide_ms, the tooltip is expected to have gone.
  Advance(w->hint_hide_ms);
  EXPECT_FALSE(w->tooltip_showing());
}

}  // namespace
}  // namespace brevlin::kit::testing
