// The server-info fill writing into the controls of a loaded main window.
#include <gtest/gtest.h>

#include "app/main_window_lists.h"
#include "app/server_lists_fill.h"
#include "model/server_info.h"
#include "skin_test_support.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"

namespace brevlin::testing {
namespace {

using skin::Value;

class MainWindowListsTest : public SkinFormTest {};

// One control for each kind the fill writes to. Forum already carries its own URL, while Home and
// Pay take theirs from URLKind.
TEST_F(MainWindowListsTest, TheFillReachesTreeCombosLinksAndPage) {
  auto& f =
      Load(Obj("TMainForm", "MainForm", {},
               {Obj("TuWebBrowser", "Page"), Obj("TuURLButton", "Home", {Prop("URLKind", Value::Ident("ukHomePage"))}),
                Obj("TuURLButton", "Pay", {Prop("URLKind", Value::Ident("ukPayPage"))}),
                Obj("TuURLButton", "Forum", {Prop("URL", Str("http://zenth.example/bbs"))}), Obj("TuTreeView", "Tree"),
                Obj("TuServerCombobox", "Servers"), Obj("TuFplCombobox", "Sizes")}));
  TServerInfo info;
  info.SetHomeURL("http://zenth.example/");
  TServerItem& up = info.ServerList().Add();
  up.SetGroupName("电信区");
  up.SetDisplayName("一区");
  TServerItem& down = info.ServerList().Add();
  down.SetGroupName("电信区");
  down.SetDisplayName("二区");
  // Both servers share one group, and the second is marked inactive so that its colour differs. No
  // pay address is set, and Pay is expected to stay disabled.
  down.SetActive(false);
  MainWindowLists lists(f);
  FillServerLists(info, lists);

  EXPECT_TRUE(Find<TuImageButton>("Home").enabled());
  EXPECT_EQ(Find<TuImageButton>("Home").URL(), "http://zenth.example/");
  EXPECT_FALSE(Find<TuImageButton>("Pay").enabled());
  EXPECT_EQ(Find<TuImageButton>("Forum").URL(), "http://zenth.example/bbs");

  auto& tree = Find<TuTreeView>("Tree");
  ASSERT_EQ(tree.roots().size(), 1u);
  ASSERT_EQ(tree.roots()[0]->children().size(), 2u);
  // The single group node holds both servers and comes out expanded.
  EXPECT_TRUE(tree.roots()[0]->expanded());
  // The main window recognises the servers the fill put in, so it colours them.
  for (auto [index, colour] : {std::pair{0, kTreeActiveColor}, std::pair{1, kTreeInactiveColor}}) {
    kit::TreeItemDraw draw;
    tree.OnCustomDrawItem(tree, *tree.roots()[0]->children()[index], draw);
    EXPECT_EQ(draw.font.color, colour) << index;
  }

  auto& servers = Find<TuServerCombobox>("Servers");
  EXPECT_EQ(servers.items(), (std::vector<std::string>{"一区", "二区"}));
  EXPECT_EQ(servers.item_index(), 0);
  // ServerAt maps an item index to the server behind it and answers null past the end: index 2
  // with two items.
  EXPECT_EQ(servers.ServerAt(1), &down);
  EXPECT_EQ(servers.ServerAt(2), nullptr);
  auto& sizes = Find<TuFplCombobox>("Sizes");
  EXPECT_EQ(sizes.count(), static_cast<int>(kResolutionTexts.size()));
  // The size list holds every entry of kResolutionTexts, with the second one selected.
  EXPECT_EQ(sizes.item_index(), 1);
}

}  // namespace
}  // namespace brevlin::testing
