// Synthesised input driving real widget behaviour on the offscreen host.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/check_box.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/edit_box.h"
#include "ui/kit/image_button.h"
#include "ui/kit/label.h"
#include "ui/kit/list_box.h"
#include "ui/kit/message_box.h"
#include "ui/kit/tree_view.h"

namespace brevlin::kit::testing {
namespace {

// Adds nothing to KitTest; the tests below use its offscreen host, manual clock, event loop and
// suite font check.
class WidgetTest : public KitTest {};

TEST_F(WidgetTest, ClickOnAButtonFiresItsEventOnce) {
  auto w = MakeWindow({200, 100});
  auto& b = w->Add<Button>();
  b.SetBounds({10, 10, 80, 25});
  int clicks = 0;
  b.OnClick = [&](Widget&) { ++clicks; };
  ClickOn(b);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.pressed());

  // Pressed inside, released outside: no click.
  host.MouseDown(Id(*w), {20, 20});
  host.MouseMove(Id(*w), {150, 80});
  host.MouseUp(Id(*w), {150, 80});
  // The three events stay queued until this pump handles them.
  Pump();
  EXPECT_EQ(clicks, 1);

  // Disabled: no click, and the press goes nowhere.
  b.SetEnabled(false);
  ClickOn(b);
  EXPECT_EQ(clicks, 1);

  // Space on the focused button clicks it.
  b.SetEnabled(true);
  // Focus is set directly, so the space key goes to the button.
  b.SetFocus();
  host.Key(Id(*w), Key::kSpace);
  Pump();
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, ImageButtonClickRunsTheEventBeforeTheSubclassAction) {
  // Click calls the base first and logs afterwards, so the expected order shows the base Click
  // running OnClick before it returns.
  struct ActionButton : ImageButton {
    std::vector<std::string>* log;
    void Click() override {
      ImageButton::Click();
      log->push_back("action");
    }
  };
  auto w = MakeWindow({200, 100});
  std::vector<std::string> log;
  auto& b = w->Add<ActionButton>();
  b.log = &log;
  b.SetBounds({10, 10, 60, 24});
  b.SetPicture(SolidPicture({60, 24}, Color::Rgb(0, 0, 255), true));
  b.OnClick = [&](Widget&) { log.push_back("event"); };
  ClickOn(b);
  EXPECT_EQ(log, (std::vector<std::string>{"event", "action"}));
  // The transparent corner of a round picture is not part of the button.
  host.Click(Id(*w), {10, 10});
  Pump();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(WidgetTest, ImageButtonPicksTheStatePicture) {
  auto w = MakeWindow({200, 100});
  auto& b = w->Add<ImageButton>();
  b.SetBounds({10, 10, 60, 24});
  auto normal = SolidPicture({60, 24}, Color::Rgb(0, 0, 255));
  auto hot = SolidPicture({60, 24}, Color::Rgb(0, 255, 0));
  auto down = SolidPicture({60, 24}, Color::Rgb(255, 0, 0));
  b.SetPicture(normal);
  b.SetPictureHot(hot);
  b.SetPictureDown(down);
  EXPECT_EQ(b.CurrentPicture(), normal);
  // (30, 20) is inside the bounds {10, 10, 60, 24}.
  host.MouseMove(Id(*w), {30, 20});
  Pump();
  EXPECT_EQ(b.CurrentPicture(), hot);
  host.MouseDown(Id(*w), {30, 20});
  Pump();
  EXPECT_EQ(b.CurrentPicture(), down);
  host.MouseMove(Id(*w), {150, 80});  // dragged off: hot and down no longer apply
  Pump();
  EXPECT_EQ(b.CurrentPicture(), normal);
  // The release is queued and only handled by the pump after the button is disabled.
  host.MouseUp(Id(*w), {150, 80});
  b.SetEnabled(false);  // no disabled picture: the normal one
  Pump();
  EXPECT_EQ(b.CurrentPicture(), normal);
}

TEST_F(WidgetTest, TypingChineseIntoAnEditWithMaxLengthTenKeepsTenCharacters) {
  auto w = MakeWindow({200, 60});
  auto& e = w->Add<EditBox>();
  e.SetBounds({10, 10, 150, 21});
  e.SetMaxLength(10);
  int changes = 0;
  e.OnChange = [&](EditBox&) { ++changes; };
  ClickOn(e);
  ASSERT_TRUE(e.focused());
  ASSERT_TRUE(host.Find(Id(*w))->text_input().has_value()) << "the host was not told to take text";
  host.Text(Id(*w), "服务器列表");
  host.Text(Id(*w), "开始游戏注册账号");  // 13 characters so far: only 5 of these fit
  host.Text(Id(*w), "多");
  Pump();
  // The first text is 5 characters, so only the first 5 of the next 8 fit.
  EXPECT_EQ(e.text(), "服务器列表开始游戏注");
  EXPECT_EQ(e.length(), 10u);
  EXPECT_EQ(changes, 2);  // the third input changed nothing
  // A replaced selection makes room.
  host.Key(Id(*w), Key::kBackspace);
  host.Key(Id(*w), Key::kHome);
  host.Key(Id(*w), Key::kRight, {.shift = true});
  host.Text(Id(*w), "ab");
  Pump();
  EXPECT_EQ(e.text(), "ab务器列表开始游戏");
  EXPECT_EQ(e.length(), 10u);
}

TEST_F(WidgetTest, PasswordMaskDrawsStarsAndNeverCopies) {
  auto w = MakeWindow({300, 40});
  auto& secret = w->Add<EditBox>();
  secret.SetBounds({10, 10, 120, 21});
  secret.SetPasswordChar(U'*');
  secret.SetText("密码abc");
  auto& stars = w->Add<EditBox>();
  stars.SetBounds({150, 10, 120, 21});
  stars.SetText("*****");
  Pump();
  const Image& f = w->frame();
  // The masked box holds 5 characters, so over its 21-pixel height it must draw the same pixels as
  // a plain box holding five asterisks.
  for (int y = 10; y < 31; ++y) {
    for (int x = 0; x < 120; ++x) ASSERT_EQ(f.at(10 + x, y), f.at(150 + x, y)) << "at " << x << "," << y;
  }
  EXPECT_EQ(secret.text(), "密码abc");
  // The clipboard is seeded so that any copy or cut would show as a change.
  host.SetClipboardText("unchanged");
  secret.SetFocus();
  host.Key(Id(*w), Key::kA, {.ctrl = true});
  host.Key(Id(*w), Key::kC, {.ctrl = true});
  // Cut must also leave the masked text in place.
  host.Key(Id(*w), Key::kX, {.ctrl = true});
  Pump();
  EXPECT_EQ(host.ClipboardText(), "unchanged");
  EXPECT_EQ(secret.text(), "密码abc");
}

TEST_F(WidgetTest, ClipboardCutCopyPasteAndReadOnly) {
  auto w = MakeWindow({300, 70});
  auto& e = w->Add<EditBox>();
  e.SetBounds({10, 10, 200, 21});
  e.SetText("帐号密码");
  e.SetFocus();
  // Home then two Shift+Right select the first two characters.
  host.Key(Id(*w), Key::kHome);
  host.Key(Id(*w), Key::kRight, {.shift = true});
  host.Key(Id(*w), Key::kRight, {.shift = true});
  host.Key(Id(*w), Key::kX, {.ctrl = true});
  Pump();
  EXPECT_EQ(host.ClipboardText(), "帐号");
  EXPECT_EQ(e.text(), "密码");
  // End puts the caret after the remaining text, so the paste appends.
  host.Key(Id(*w), Key::kEnd);
  host.Key(Id(*w), Key::kV, {.ctrl = true});
  Pump();
  EXPECT_EQ(e.text(), "密码帐号");
  // Pasting takes the first line and drops control characters.
  host.SetClipboardText("x\ty\nsecond line");
  host.Key(Id(*w), Key::kV, {.ctrl = true});
  Pump();
  EXPECT_EQ(e.text(), "密码帐号xy");

  auto& ro = w->Add<EditBox>();
  ro.SetBounds({10, 40, 200, 21});
  ro.SetText("只读");
  ro.SetReadOnly(true);
  ro.SetFocus();
  // Typing, Backspace and paste must all leave the read-only text alone, while select-all and copy
  // still work.
  host.Text(Id(*w), "typed");
  host.Key(Id(*w), Key::kBackspace);
  host.Key(Id(*w), Key::kV, {.ctrl = true});
  host.Key(Id(*w), Key::kA, {.ctrl = true});
  host.Key(Id(*w), Key::kC, {.ctrl = true});
  Pump();
  EXPECT_EQ(ro.text(), "只读");
  EXPECT_EQ(host.ClipboardText(), "只读");  // copying from a read-only box works
  // With the read-only box focused the host is not asked for text input.
  EXPECT_FALSE(host.Find(Id(*w))->text_input().has_value());
}

TEST_F(WidgetTest, ImeCompositionIsShownUntilCommitted) {
  auto w = MakeWindow({200, 40});
  auto& e = w->Add<EditBox>();
  e.SetBounds({10, 10, 150, 21});
  e.SetMaxLength(4);
  e.SetText("ab");
  e.SetFocus();
  // While composing, the string is kept apart from the text.
  host.Compose(Id(*w), "fu", 2);
  Pump();
  EXPECT_EQ(e.composition(), U"fu");
  EXPECT_EQ(e.text(), "ab");
  // An empty composition ends it, and the committed "服务器" is cut to the maximum of 4: "ab" plus
  // two characters.
  host.Compose(Id(*w), "", 0);
  host.Text(Id(*w), "服务器");
  Pump();
  EXPECT_TRUE(e.composition().empty());
  EXPECT_EQ(e.text(), "ab服务");
  // Disabled boxes take nothing.
  e.SetEnabled(false);
  host.Text(Id(*w), "x");
  Pump();
  EXPECT_EQ(e.text(), "ab服务");
  EXPECT_FALSE(e.focused());
}

TEST_F(WidgetTest, ComboBoxOpensAndSelects) {
  auto w = MakeWindow({200, 200});
  auto& c = w->Add<ComboBox>();
  c.SetBounds({10, 10, 150, 22});
  c.SetItems({"一区", "二区", "三区"});
  std::vector<int> changes;
  c.OnChange = [&](ComboBox& cb) { changes.push_back(cb.item_index()); };
  ClickOn(c);
  ASSERT_TRUE(c.dropped_down());
  ASSERT_NE(w->popup(), nullptr);
  // The box spans y 10 to 32, so a list opening below starts at y = 32.
  const Rect list = w->popup()->WindowRect();
  EXPECT_EQ(list.y, 32);
  const int row = static_cast<ListBox*>(w->popup())->item_height();
  // The y is the middle of the third row, counted one pixel below the list's top edge; that row is
  // "三区", index 2.
  host.Click(Id(*w), {list.x + 20, list.y + 1 + row * 2 + row / 2});
  Pump();
  EXPECT_FALSE(c.dropped_down());
  EXPECT_EQ(w->popup(), nullptr);
  EXPECT_EQ(c.item_index(), 2);
  EXPECT_EQ(c.text(), "三区");
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // A press outside an open list closes it and chooses nothing.
  ClickOn(c);
  ASSERT_TRUE(c.dropped_down());
  // (190, 190) lies outside both the box and its open list.
  host.Click(Id(*w), {190, 190});
  Pump();
  EXPECT_FALSE(c.dropped_down());
  EXPECT_EQ(changes.size(), 1u);

  // Keys: Up on the closed box chooses; F4 opens, Down + Enter chooses.
  host.Key(Id(*w), Key::kUp);
  host.Key(Id(*w), Key::kF4);
  host.Key(Id(*w), Key::kDown);
  host.Key(Id(*w), Key::kEnter);
  Pump();
  EXPECT_EQ(changes, (std::vector<int>{2, 1, 2}));
  // Programmatic selection is no user choice.
  c.SetItemIndex(0);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(WidgetTest, ComboBoxListOpensUpwardsWithoutRoomBelow) {
  auto w = MakeWindow({200, 120});
  auto& c = w->Add<ComboBox>();
  // The box's bottom is at 112 in a 120-pixel window, so four rows cannot fit below it and the
  // list ends at the box's top.
  c.SetBounds({10, 90, 150, 22});
  c.SetItems({"a", "b", "c", "d"});
  c.DropDown();
  Pump();
  ASSERT_NE(w->popup(), nullptr);
  EXPECT_EQ(w->popup()->WindowRect().Bottom(), 90);
}

// Non-owning pointers into the tree and its nodes; the window owns the tree.
struct GuardedTree {
  TreeView* tree = nullptr;
  TreeNode* group = nullptr;
  TreeNode* first = nullptr;
  TreeNode* second = nullptr;
};

// FullExpand opens the group, so the rows are, top to bottom: the group, first, second.
GuardedTree MakeTree(Window& w) {
  GuardedTree g;
  g.tree = &w.Add<TreeView>();
  g.tree->SetBounds({10, 10, 180, 150});
  g.group = &g.tree->AddNode(nullptr, "电信区");
  g.first = &g.tree->AddNode(g.group, "一区");
  g.second = &g.tree->AddNode(g.group, "二区");
  g.tree->FullExpand();
  return g;
}

TEST_F(WidgetTest, TreeGuardRefusesASelectionChange) {
  auto w = MakeWindow({200, 170});
  GuardedTree t = MakeTree(*w);
  bool checking = false;
  std::vector<std::string> changed;
  // While checking is true every change is refused through the allow flag.
  t.tree->OnChanging = [&](TreeView&, TreeNode*, bool& allow) { allow = !checking; };
  t.tree->OnChange = [&](TreeView&, TreeNode* n) { changed.push_back(n->text); };
  const int ih = t.tree->item_height();
  // Rows start at y = 11, one pixel below the tree's top at 10; each point is a row's vertical
  // middle.
  auto row_point = [&](int row) { return Point{60, 11 + row * ih + ih / 2}; };
  host.Click(Id(*w), row_point(1));
  Pump();
  ASSERT_EQ(t.tree->selected(), t.first);

  checking = true;
  // Both the click and the Up key are refused, so the selection and the change log stay as they
  // were.
  host.Click(Id(*w), row_point(2));
  host.Key(Id(*w), Key::kUp);
  Pump();
  EXPECT_EQ(t.tree->selected(), t.first);
  EXPECT_EQ(changed, (std::vector<std::string>{"一区"}));

  checking = false;
  host.Click(Id(*w), row_point(2));
  Pump();
  EXPECT_EQ(t.tree->selected(), t.second);
  EXPECT_EQ(changed, (std::vector<std::string>{"一区", "二区"}));
}

// Keys walk the visible rows and stop at both ends; left and right fold, unfold and
// move between a group and its nodes. A tree has no page keys.
TEST_F(WidgetTest, TreeKeysWalkTheVisibleRows) {
  auto w = MakeWindow({200, 170});
  GuardedTree t = MakeTree(*w);
  // Added at top level after the group, so it is the fourth and last visible row.
  TreeNode* last = &t.tree->AddNode(nullptr, "网通区");
  t.tree->SetFocus();
  struct Step {
    Key key;
    TreeNode* selected;
    bool group_expanded;
  };
  const Step steps[] = {
      {Key::kDown, t.group, true},  // from no selection: the first row
      {Key::kUp, t.group, true},    // stays at the top
      {Key::kDown, t.first, true},   {Key::kEnd, last, true},
      {Key::kDown, last, true},  // stays at the bottom
      {Key::kPageUp, last, true},    {Key::kHome, t.group, true},
      {Key::kRight, t.first, true},  // an open group: to its first node
      {Key::kLeft, t.group, true},   // a node: to its group
      {Key::kLeft, t.group, false},  // an open group folds
      {Key::kDown, last, false},     // folded rows are skipped
      {Key::kPageDown, last, false}, {Key::kUp, t.group, false},
      {Key::kRight, t.group, true},  // a folded group unfolds
  };
  for (const Step& s : steps) {
    host.Key(Id(*w), s.key);
    Pump();
    EXPECT_EQ(t.tree->selected(), s.selected) << static_cast<int>(s.key);
    EXPECT_EQ(t.group->expanded(), s.group_expanded) << static_cast<int>(s.key);
  }
}

TEST_F(WidgetTest, TreeMouseDownCanHitTestAndNodesCollapseAndScroll) {
  auto w = MakeWindow({200, 100});
  GuardedTree t = MakeTree(*w);
  // Ten more top-level groups make 13 rows: the group, its two nodes and the ten.
  for (int i = 0; i < 10; ++i) t.tree->AddNode(nullptr, "组 " + std::to_string(i));
  // At 80 pixels high not every row fits, so the wheel has something to scroll.
  t.tree->SetHeight(80);
  TreeNode* seen = nullptr;
  // The handler looks up the node under the press; it sees second, the same node the click goes on
  // to select.
  t.tree->OnMouseDown = [&](Widget&, const MouseEvent& ev) { seen = t.tree->NodeAt(ev.pos); };
  const int ih = t.tree->item_height();
  // y = 11 + 2 * ih + 2 lies inside row 2, the second node.
  host.Click(Id(*w), {60, 11 + 2 * ih + 2});
  Pump();
  EXPECT_EQ(seen, t.second);
  EXPECT_EQ(t.tree->selected(), t.second);
  // A click on the group's expand button folds it.
  host.Click(Id(*w), {15, 11 + ih / 2});
  Pump();
  EXPECT_FALSE(t.group->expanded());
  EXPECT_EQ(t.tree->VisibleRowCount(), 11);
  t.tree->FullExpand();
  EXPECT_EQ(t.tree->VisibleRowCount(), 13);
  // One wheel step of -1 moves the top row down to 3.
  host.Wheel(Id(*w), {60, 40}, -1);
  Pump();
  EXPECT_EQ(t.tree->top_row(), 3);
  // Clear also drops the selection, so no pointer to a removed node remains.
  t.tree->Clear();
  EXPECT_EQ(t.tree->selected(), nullptr);
  EXPECT_EQ(t.tree->CountNodes(), 0u);
}

TEST_F(WidgetTest, ListBoxSelectsWithMouseAndKeys) {
  auto w = MakeWindow({200, 120});
  auto& l = w->Add<ListBox>();
  l.SetBounds({10, 10, 150, 100});
  for (int i = 0; i < 20; ++i) l.AddItem("item " + std::to_string(i));
  int changes = 0;
  l.OnChange = [&](ListBox&) { ++changes; };
  // y = 11 + ih + 2 falls in row 1.
  host.Click(Id(*w), {40, 11 + l.item_height() + 2});
  Pump();
  EXPECT_EQ(l.item_index(), 1);
  host.Key(Id(*w), Key::kEnd);
  Pump();
  EXPECT_EQ(l.item_index(), 19);
  EXPECT_GT(l.top_index(), 0) << "the chosen item scrolls into view";
  EXPECT_EQ(changes, 2);
}

TEST_F(WidgetTest, CheckBoxTogglesByClickAndSpace) {
  auto w = MakeWindow({200, 40});
  auto& c = w->Add<CheckBox>();
  c.SetBounds({10, 10, 100, 17});
  int changes = 0;
  c.OnChange = [&](CheckBox&) { ++changes; };
  ClickOn(c);
  EXPECT_TRUE(c.checked());
  // After the click, Space unchecks the box, making two changes in all.
  host.Key(Id(*w), Key::kSpace);
  Pump();
  EXPECT_FALSE(c.checked());
  EXPECT_EQ(changes, 2);
}

TEST_F(WidgetTest, ModalDialogTakesAllInputUntilClosed) {
  auto main = MakeWindow({300, 200});
  auto& start = main->Add<Button>();
  start.SetBounds({10, 10, 80, 25});
  int main_clicks = 0;
  start.OnClick = [&](Widget&) { ++main_clicks; };

  WindowSpec spec;
  spec.bounds = {0, 0, 200, 100};
  Window dialog(loop, spec);
  auto& ok = dialog.Add<Button>();
  ok.SetBounds({60, 60, 80, 25});
  ok.SetModalResult(ModalResult::kOk);
  dialog.CenterOver(*main);
  // The main window sits at x = 100 and is 300 wide, so a 200-wide dialog centred over it is at
  // 150.
  EXPECT_EQ(dialog.left(), 100 + (300 - 200) / 2);

  // Queued before the dialog runs: a click on the main window's button, then the
  // dialog's OK. The first must not reach the main window.
  host.Click(Id(*main), CenterOf(start));
  host.Key(Id(*main), Key::kSpace);
  host.Click(Id(dialog), CenterOf(ok));
  host.Click(Id(*main), CenterOf(start));  // after the dialog closed: reaches the button
  // ShowModal handles the queued events: the first click and the space are kept from the main
  // window, and the click on OK ends the dialog with kOk.
  EXPECT_EQ(dialog.ShowModal(), ModalResult::kOk);
  EXPECT_FALSE(dialog.showing());
  // Handles whatever is still queued, including the last click on the main window.
  Pump();
  EXPECT_EQ(main_clicks, 1) << "only the click after the dialog closed may reach the main window";
}

TEST_F(WidgetTest, MessageBoxAnswersWithTheButtonPressed) {
  struct Case {
    MessageButtons buttons;
    std::vector<Key> keys;
    ModalResult expected;
  };
  const Case cases[] = {
      {MessageButtons::kOk, {Key::kEnter}, ModalResult::kOk},
      {MessageButtons::kYesNo, {Key::kEnter}, ModalResult::kYes},
      {MessageButtons::kYesNo, {Key::kEscape}, ModalResult::kNo},
      {MessageButtons::kYesNo, {Key::kTab, Key::kSpace}, ModalResult::kNo},
      {MessageButtons::kOkCancel, {Key::kEscape}, ModalResult::kCancel},
  };
  for (const Case& c : cases) {
    MessageDialog box(loop, "账号必须输入！", "提示信息", c.buttons, MessageIcon::kWarning);
    // The keys are queued before ShowModal, which then handles them in the dialog.
    for (Key k : c.keys) host.Key(Id(box), k);
    EXPECT_EQ(box.ShowModal(), c.expected);
  }
  // Clicking Yes.
  MessageDialog box(loop, "确定退出？", "提示信息", MessageButtons::kYesNo, MessageIcon::kInformation);
  // The box is shown and pumped first so it is on the host before the click is aimed at its first
  // button.
  box.Show();
  Pump();
  host.Click(Id(box), CenterOf(*box.buttons()[0]));
  EXPECT_EQ(box.ShowModal(), ModalResult::kYes);
  // A dialog whose loop runs dry (nothing can answer it) ends as cancelled.
  EXPECT_EQ(ShowMessageBox(loop, nullptr, "x", "y"), ModalResult::kCancel);
}

TEST_F(WidgetTest, PressOnALabelMovesTheWindowWithTheMouse) {
  auto w = MakeWindow({300, 200});
  auto& l = w->Add<Label>();
  l.SetBounds({10, 10, 100, 20});
  l.SetCaption("拖动");
  // The press on the label starts a move drag of its window.
  l.OnMouseDown = [&](Widget& self, const MouseEvent& ev) { self.window()->BeginMoveDrag(ev); };
  int moves = 0;
  w->OnMoved = [&](Window&) { ++moves; };
  // (20, 20) in the window is screen (120, 120), since the window sits at (100, 100).
  host.MouseDown(Id(*w), {20, 20});
  Event move;
  move.type = EventType::kMouseMove;
  move.window = Id(*w);
  // The move is posted in screen coordinates, +50 and -30 from the press, so the window goes to
  // (150, 70).
  move.screen_x = 100 + 20 + 50;
  move.screen_y = 100 + 20 - 30;
  host.Post(move);
  move.type = EventType::kMouseUp;
  move.button = MouseButton::kLeft;
  // The release is 5 pixels further right, giving the final left of 155.
  move.screen_x += 5;
  host.Post(move);
  Pump();
  EXPECT_EQ(w->left(), 155);
  EXPECT_EQ(w->top(), 70);
  EXPECT_EQ(host.Find(Id(*w))->Bounds().Origin(), (Point{155, 70}));
  // One move for the drag step and one for the release.
  EXPECT_EQ(moves, 2);
  EXPECT_FALSE(w->move_dragging());
  // Ending the drag must also release mouse capture.
  EXPECT_FALSE(host.Find(Id(*w))->captured());
}

TEST_F(WidgetTest, TabMovesFocusAndHiddenOrDisabledWidgetsLoseIt) {
  auto w = MakeWindow({300, 100});
  auto& a = w->Add<EditBox>();
  auto& b = w->Add<EditBox>();
  auto& c = w->Add<Button>();
  b.SetTop(30);
  c.SetTop(60);
  a.SetFocus();
  // a, b and c were added in that order; Tab goes from a to b and Shift+Tab back.
  host.Key(Id(*w), Key::kTab);
  Pump();
  EXPECT_TRUE(b.focused());
  host.Key(Id(*w), Key::kTab, {.shift = true});
  Pump();
  EXPECT_TRUE(a.focused());
  // Hiding the focused box drops focus altogether rather than moving it on.
  a.SetVisible(false);
  EXPECT_EQ(w->focus(), nullptr);
  b.SetEnabled(false);
  // With a hidden and b disabled, Tab from no focus lands on the button.
  host.Key(Id(*w), Key::kTab);
  Pump();
  EXPECT_EQ(w->focus(), &c);
}

TEST_F(WidgetTest, DestroyedWidgetsLeaveNoDanglingState) {
  auto w = MakeWindow({300, 100});
  auto& panel = w->Add<Widget>();
  panel.SetBounds({0, 0, 200, 80});
  auto& e = panel.Add<EditBox>();
  e.SetBounds({10, 10, 100, 21});
  e.SetFocus();
  // The move and press leave the box focused and under the pointer before the panel goes.
  host.MouseMove(Id(*w), {20, 20});
  host.MouseDown(Id(*w), {20, 20});
  Pump();
  ASSERT_EQ(w->focus(), &e);
  // Removing the panel takes its edit box with it; focus, which pointed at the box, and hover are
  // cleared.
  w->RemoveChild(&panel);
  EXPECT_EQ(w->focus(), nullptr);
  EXPECT_EQ(w->hover(), nullptr);
  // The release and the text arrive at a window with no focus and no hover widget.
  host.MouseUp(Id(*w), {20, 20});
  host.Text(Id(*w), "x");
  Pump();  // must not touch the removed box
}

}  // namespace
}  // namespace brevlin::kit::testing
