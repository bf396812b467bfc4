// The main window: loading the skin out of the launcher file, the wiring of its controls,
// the tree's colours and guard, the backdrop, the mouse, and skins that are damaged.
#include <gtest/gtest.h>

#include <fstream>

#include "crypto/cipher.h"
#include "model/server_items.h"
#include "skin_test_support.h"
#include "support/temp_dir.h"
#include "ui/kit/window.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/stream_writer.h"

namespace brevlin::testing {
namespace {

using skin::Value;

// One control of each class that the wiring touches.
skin::Object WiredSkin() {
  // Builds a 500 by 300 form, with At giving each control its left, top, width and height. Home
  // takes its address from URLKind and so has none at load, while Forum carries its own URL. The
  // Status caption is set here only so the test can see the wiring clear it.
  return Obj("TMainForm", "MainForm",
             {Prop("ClientWidth", Value::Integer(500)), Prop("ClientHeight", Value::Integer(300))},
             {
                 At("TuImage", "Backdrop", 0, 0, 500, 300),
                 At("TuStartBtton", "Start", 400, 250, 80, 30),
                 At("TuRegisterButton", "Register", 400, 10, 80, 20),
                 At("TuChangePassButton", "ChangePass", 400, 40, 80, 20),
                 At("TuGetBackPassButton", "GetBack", 400, 70, 80, 20),
                 At("TuConfigButton", "Config", 400, 100, 80, 20),
                 At("TuURLButton", "Home", 10, 260, 60, 20, {Prop("URLKind", Value::Ident("ukHomePage"))}),
                 At("TuURLButton", "Forum", 80, 260, 60, 20, {Prop("URL", Str("http://zenth.example/bbs"))}),
                 At("TuCurProgressBar", "Cur", 150, 230, 200, 8),
                 At("TuAllProgressBar", "All", 150, 240, 200, 8),
                 At("TuInfLable", "Status", 150, 210, 200, 16, {Prop("Caption", Str("设计时文字"))}),
                 At("TuLable", "Title", 10, 10, 100, 16, {Prop("Caption", Str("泽恩"))}),
                 At("TuTreeView", "Tree", 10, 40, 150, 200),
                 At("TuServerCombobox", "Servers", 170, 40, 150, 22),
                 At("TuFplCombobox", "Sizes", 170, 70, 150, 22),
             });
}

class MainFormTest : public SkinFormTest {};

TEST_F(MainFormTest, TheWiringDisablesGateButtonsEmptiesTheListsAndConnectsTheHandlers) {
  auto& f = Load(WiredSkin());
  // Buttons that need a connected gate or an address start disabled, and Config needs neither.
  for (const char* name : {"Start", "Register", "ChangePass", "GetBack", "Home"}) {
    EXPECT_FALSE(Find<TuImageButton>(name).enabled()) << name;
  }
  EXPECT_TRUE(Find<TuImageButton>("Config").enabled());
  EXPECT_TRUE(Find<TuImageButton>("Forum").enabled()) << "a link button with its own URL";
  for (const char* name : {"Cur", "All"}) {
    // Both bars end up at position, min and max 0, whatever the skin stored.
    auto& bar = dynamic_cast<kit::ProgressBar&>(*f.FindByName(name));
    EXPECT_EQ(std::tuple(bar.position(), bar.min(), bar.max()), std::tuple(0, 0, 0)) << name;
  }
  EXPECT_EQ(Find<TuInfLable>("Status").caption(), "");
  EXPECT_EQ(Find<TuLable>("Title").caption(), "泽恩");
  EXPECT_TRUE(f.SkinLoaded);
  EXPECT_TRUE(f.showing());

  // A connected gate enables the buttons; then they reach the application object.
  auto& tree = Find<TuTreeView>("Tree");
  EXPECT_EQ(app.tree, &tree);
  // Enabled by hand, as a connected gate would, so that the click reaches the application.
  Find<TuImageButton>("Start").SetEnabled(true);
  ClickOn(Find<TuImageButton>("Start"));
  auto& group = tree.AddNode(nullptr, "电信区");
  TServerItem server;
  auto& node = tree.AddNode(&group, "一区", static_cast<const TServerItem*>(&server));
  tree.FullExpand();
  EXPECT_TRUE(tree.Select(&node));
  // Selecting the server node reports it. The press at the tree's top-left lands on the group row,
  // which reports the change of node before the mouse-down itself, as the expected calls list it.
  host.MouseDown(Id(f), tree.WindowRect().Origin() + kit::Point{5, 5});
  host.MouseUp(Id(f), tree.WindowRect().Origin() + kit::Point{5, 5});
  Pump();
  for (const char* name : {"Servers", "Sizes"}) {
    auto& combo = Find<kit::ComboBox>(name);
    combo.SetItems({"甲", "乙"});
    combo.SetFocus();
    // From focus, Down selects the first item, and each combo reports the change with that item's
    // text.
    host.Key(Id(f), kit::Key::kDown);
    Pump();
  }
  EXPECT_EQ(app.calls, (std::vector<std::string>{"StartGame", "TreeChangeNode 一区", "TreeChangeNode 电信区",
                                                 "TreeMouseDown", "ServerComboboxChange 甲", "FPLOnChange 甲"}));
}

TEST_F(MainFormTest, ImagesGoToTheBackdropOnlyOnA32BitDisplayWithTransparencyWhenVisible) {
  struct Case {
    int bits;
    bool transparent_color;
    bool visible;
    bool handed_over;
  };
  // Only the first case hands Glow over: 32 bits, the form's transparent colour on, and the image
  // visible. Shade sets no Visible and is handed over whenever the bits and the colour allow it.
  for (const Case& c : {Case{32, true, true, true}, Case{16, true, true, false}, Case{24, true, true, false},
                        Case{32, false, true, false}, Case{32, true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, transparent " << c.transparent_color << ", visible "
                                      << c.visible);
    host.bits_per_pixel = c.bits;
    Load(Obj("TMainForm", "MainForm", {Prop("TransparentColor", Value::Bool(c.transparent_color))},
             {Obj("TuImage", "Glow", {Prop("Visible", Value::Bool(c.visible)), Prop("Tag", Value::Integer(5))}),
              Obj("TuImage", "Shade")}));
    EXPECT_EQ(state.TrueColorDisplay, c.bits == 32);
    auto& glow = Find<TuImage>("Glow");
    // A handed-over image takes kBackdropImageTag in place of its own tag of 5 and is hidden from
    // the window.
    EXPECT_EQ(glow.tag(), c.handed_over ? kBackdropImageTag : 5);
    EXPECT_EQ(glow.visible(), c.visible && !c.handed_over);
    auto& shade = Find<TuImage>("Shade");
    const bool shade_handed = c.bits == 32 && c.transparent_color;
    EXPECT_EQ(shade.tag(), shade_handed ? kBackdropImageTag : 0);
    EXPECT_EQ(shade.visible(), !shade_handed);
  }
}

TEST_F(MainFormTest, TheWindowKeysOutTheTransparentColourTheSkinGives) {
  // The skin's integer 0x00302010 holds red in its low byte, so it gives red 0x10, green 0x20 and
  // blue 0x30.
  const kit::Color mauve = kit::Color::Rgb(0x10, 0x20, 0x30);
  struct Case {
    const char* name;
    std::vector<skin::Property> props;
    std::optional<kit::Color> key;
  };
  // With no skin properties the form keys out kFaceColor; with keying off there is no shape at
  // all.
  for (const Case& c :
       {Case{"the design-time key", {}, kit::kFaceColor},
        Case{"the skin's key",
             {Prop("Color", Value::Integer(0x00302010)), Prop("TransparentColorValue", Value::Integer(0x00302010))},
             mauve},
        Case{"keying off", {Prop("TransparentColor", Value::Bool(false))}, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    auto& f = Load(Obj("TMainForm", "MainForm", c.props, {At("TuTreeView", "Tree", 10, 40, 150, 200)}));
    Pump();
    const auto& shape = host.Find(Id(f))->shape();
    ASSERT_EQ(shape.has_value(), c.key.has_value());
    if (!shape) continue;
    // The bare window at 5,5 shows the key colour and so is a hole, while 80,140 falls inside the
    // tree, which spans 10 to 160 and 40 to 240.
    EXPECT_EQ(f.frame().ColorAt(5, 5), *c.key);
    EXPECT_FALSE(shape->Solid({5, 5})) << "the bare window";
    EXPECT_TRUE(shape->Solid({80, 140})) << "the tree";
  }
}

TEST_F(MainFormTest, TreeColoursFollowTheNodeKindAndTheServerState) {
  auto& f = Load(WiredSkin());
  auto& tree = Find<TuTreeView>("Tree");
  TServerItem up, down;
  up.SetActive(true);
  down.SetActive(false);
  auto& group = tree.AddNode(nullptr, "电信区");
  auto& n_up = tree.AddNode(&group, "一区", static_cast<const TServerItem*>(&up));
  // The up server is attached through a const pointer and the down one through a non-const
  // pointer; both must be recognised as servers.
  auto& n_down = tree.AddNode(&group, "二区", static_cast<TServerItem*>(&down));
  auto& n_plain = tree.AddNode(&group, "公告");
  struct Case {
    const kit::TreeNode* node;
    kit::Color color;
  };
  const kit::Color keep = kit::Color::Rgb(1, 2, 3);
  // A node with no server must leave the colour it came in with untouched.
  for (const Case& c : {Case{&group, kTreeGroupColor}, Case{&n_up, kTreeActiveColor}, Case{&n_down, kTreeInactiveColor},
                        Case{&n_plain, keep}}) {
    kit::TreeItemDraw draw;
    draw.font.color = keep;
    tree.OnCustomDrawItem(tree, *c.node, draw);
    EXPECT_EQ(draw.font.color, c.color) << c.node->text;
  }
  // And they reach the screen: a lime row for the running server.
  tree.FullExpand();
  f.PaintIfDirty();
  const kit::Image& screen = host.Find(Id(f))->screen();
  int lime = 0;
  const kit::Rect r = tree.WindowRect();
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) lime += screen.ColorAt(x, y) == kTreeActiveColor;
  }
  EXPECT_GT(lime, 0);
}

TEST_F(MainFormTest, TheTreeKeepsItsSelectionWhileTheStartUpChecksRun) {
  Load(WiredSkin());
  auto& tree = Find<TuTreeView>("Tree");
  auto& a = tree.AddNode(nullptr, "甲");
  auto& b = tree.AddNode(nullptr, "乙");
  ASSERT_TRUE(tree.Select(&a));
  // While check_ver is set, the tree refuses a change of selection and keeps the old node; once it
  // is cleared the change goes through.
  app.check_ver = true;
  EXPECT_FALSE(tree.Select(&b));
  EXPECT_EQ(tree.selected(), &a);
  app.check_ver = false;
  EXPECT_TRUE(tree.Select(&b));
}

TEST_F(MainFormTest, TheBareFormLabelsAndImagesLetTheMouseThroughButButtonsTakeIt) {
  auto& f = Load(Obj("TMainForm", "MainForm", {},
                     {At("TuConfigButton", "Config", 100, 100, 80, 30), At("TuLable", "Over", 90, 90, 100, 50),
                      At("TuImage", "Logo", 0, 0, 60, 60)}));
  const kit::Point start = f.bounds().Origin();
  // Presses on the bare form at 300,300, on the image at 30,30 and on the label at 95,95 are each
  // dragged 40 by 40; the window must not move, and the application must get no call.
  for (kit::Point p : {kit::Point{300, 300}, kit::Point{30, 30}, kit::Point{95, 95}}) {
    host.MouseDown(Id(f), p);
    host.MouseMove(Id(f), p + kit::Point{40, 40});
    host.MouseUp(Id(f), p + kit::Point{40, 40});
    Pump();
    EXPECT_EQ(f.bounds().Origin(), start) << p.x << "," << p.y;
  }
  EXPECT_TRUE(app.calls.empty());
  host.Click(Id(f), {140, 115});  // the button under the label
  Pump();
  EXPECT_EQ(app.calls, std::vector<std::string>{"ShowGameSetting"});
}

TEST_F(MainFormTest, TheBackdropLiesUnderTheWindowAndFollowsAMove) {
  auto& f = Load(WiredSkin());
  EXPECT_EQ(backdrop.bounds, f.bounds());
  // Loading first aligns the backdrop to the window and then updates it, in that order.
  EXPECT_EQ(backdrop.calls, (std::vector<std::string>{"AlginMainForm", "UpdateForm"}));
  backdrop.calls.clear();
  kit::MouseEvent press;
  press.button = kit::MouseButton::kLeft;
  press.screen = f.bounds().Origin() + kit::Point{5, 5};
  f.StartSystemMove(press);
  host.MouseMove(Id(f), {65, 25});
  host.MouseUp(Id(f), {65, 25});
  Pump();
  // Released at 65,25 after pressing at 5,5, the window moves by 60 by 20, which is press.screen
  // plus 55,15.
  EXPECT_EQ(f.bounds().Origin(), (press.screen + kit::Point{55, 15}));
  EXPECT_EQ(backdrop.bounds, f.bounds());
  ASSERT_FALSE(backdrop.calls.empty());
  EXPECT_EQ(backdrop.calls.back(), "UpdateForm");
}

// The launcher file holds 1000 filler bytes, then the stored skin, then 1408 more. FormCreate is
// given the path, the offset 1000 and the skin's length.
TEST_F(MainFormTest, FormCreateLoadsTheSkinFromTheLauncherFileThenOpensTheApplication) {
  TempDir dir;
  const auto stored = StoredSkin(WiredSkin(), SkinKey());
  const auto exe = dir.path() / "launcher";
  {
    std::ofstream out(exe, std::ios::binary);
    out << std::string(1000, 'x');
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    out << std::string(1408, 't');
  }
  auto& f = NewForm();
  app.calls.clear();
  f.FormCreate({exe, 1000, static_cast<std::int32_t>(stored.size()), SkinKey()});
  EXPECT_NE(f.FindByName("Tree"), nullptr);
  EXPECT_EQ(std::pair(f.width(), f.height()), std::pair(500, 300));
  EXPECT_EQ(app.main_form, &f);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"SetMainForm", "Open"}));
  // Centred on the desktop with the skin's size.
  const kit::DisplayMode desk = host.DesktopMode();
  // For a desktop 1920 wide, for example, the left edge would be (1920 - 500) / 2 = 710.
  EXPECT_EQ(f.bounds().Origin(), (kit::Point{(desk.width - 500) / 2, (desk.height - 300) / 2}));

  // A skin range past the end of the file: the design-time window, still opened.
  auto& plain = NewForm();
  app.calls.clear();
  // The range ends at 1000 + size + 1409, one byte past the file's end at 1000 + size + 1408, so
  // no skin is read.
  plain.FormCreate({exe, 1000, static_cast<std::int32_t>(stored.size()) + 1409, SkinKey()});
  EXPECT_EQ(plain.FindByName("Tree"), nullptr);
  EXPECT_EQ(std::pair(plain.width(), plain.height()), std::pair(867, 461));
  EXPECT_TRUE(plain.SkinLoaded && plain.showing());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"SetMainForm", "Open"}));
}

TEST_F(MainFormTest, ADamagedSkinLeavesAUsableWindow) {
  const std::string key = SkinKey();
  const skin::Object good = WiredSkin();
  auto with_child = [&](skin::Object child) {
    skin::Object root = good;
    // Inserted at index 2, after Backdrop and Start, so Start has already loaded when the bad
    // child is met.
    root.children.insert(root.children.begin() + 2, std::move(child));
    return root;
  };
  auto bytes = skin::WriteComponentStream(good);
  // Keeps the first two thirds of the component stream, which is then sealed with the right key.
  bytes.resize(bytes.size() * 2 / 3);
  const std::vector<std::uint8_t> garbage(300, 0x5A);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stored;
    std::string key;
    bool start_exists;  // the controls before the fault stay
  };
  // In every case the window still loads, shows, aligns the backdrop and paints. Only faults met
  // after Start was read keep it; the others fall back to the design-time size and title.
  const Case cases[] = {
      {"wrong key", StoredSkin(good, key), "00000000-0000-0000-0000-000000000000", false},
      {"damaged compressed data", EncryptStream(garbage, key), key, false},
      {"unknown class", StoredSkin(with_child(Obj("TSpeedButton", "Odd")), key), key, true},
      {"unknown property", StoredSkin(with_child(Obj("TuLable", "Odd", {Prop("Glyph.Data", Value::Bytes({1}))})), key),
       key, true},
      {"cut stream", skin::SealSkin(bytes, key), key, true},
      {"no bytes at all", {}, key, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset so that each case sees only its own backdrop calls.
    backdrop = FakeBackdrop{};
    auto& f = LoadStored(c.stored, c.key);
    EXPECT_TRUE(f.SkinLoaded);
    EXPECT_TRUE(f.showing());
    EXPECT_EQ(backdrop.calls, (std::vector<std::string>{"AlginMainForm", "UpdateForm"}));
    EXPECT_EQ(backdrop.bounds, f.bounds());
    auto* start = dynamic_cast<TuImageButton*>(f.FindByName("Start"));
    ASSERT_EQ(start != nullptr, c.start_exists);
    if (start) {
      EXPECT_FALSE(start->enabled()) << "still wired";
    }
    if (!c.start_exists) {
      EXPECT_EQ(std::pair(f.width(), f.height()), std::pair(867, 461)) << "the design-time look";
      EXPECT_EQ(f.title(), "MainForm");
    }
    f.PaintIfDirty();
    EXPECT_GT(host.Find(Id(f))->presents(), 0);
  }
}

}  // namespace
}  // namespace brevlin::testing
