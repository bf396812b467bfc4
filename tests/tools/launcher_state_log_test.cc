// Where the launcher's state log says the player's targets lie: the screen rectangle of
// a widget deep in a window, and the row of a server node in a scrolled tree (the drive
// scripts click the middle of what these give).
#include <gtest/gtest.h>

#include "state_log.h"
#include "support/manual_clock.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/event_loop.h"
#include "ui/kit/tree_view.h"
#include "ui/kit/window.h"

namespace brevlin {
namespace {

class LauncherStateLogTest : public ::testing::Test {
 protected:
  LauncherStateLogTest() {
    kit::WindowSpec spec;
    spec.title = "main";
    spec.bounds = {300, 200, 400, 300};
    window_ = std::make_unique<kit::Window>(loop_, spec);
    window_->Show();
    // The tree sits in a panel, as the skin's controls sit in their parents.
    auto& panel = window_->Add<kit::Widget>();
    panel.SetBounds({40, 30, 300, 250});
    tree_ = &panel.Add<kit::TreeView>();
    tree_->SetBounds({5, 10, 200, 2 + 6 * tree_->item_height()});  // six rows show
    group_ = &tree_->AddNode(nullptr, "Demo");
    for (int i = 0; i < 20; ++i) servers_.push_back(&tree_->AddNode(group_, "s" + std::to_string(i)));
    closed_ = &tree_->AddNode(nullptr, "Closed");
    hidden_ = &tree_->AddNode(closed_, "under a closed group");
    tree_->Expand(group_);
  }

  kit::OffscreenHost host_;
  testing::ManualClock clock_;
  kit::EventLoop loop_{host_, clock_};
  std::unique_ptr<kit::Window> window_;
  kit::TreeView* tree_ = nullptr;
  kit::TreeNode* group_ = nullptr;
  std::vector<kit::TreeNode*> servers_;
  kit::TreeNode* closed_ = nullptr;
  kit::TreeNode* hidden_ = nullptr;
};

TEST_F(LauncherStateLogTest, AWidgetInAPanelLiesAtTheWindowPlusEveryParentsOffset) {
  EXPECT_EQ(ScreenRect(*tree_), (kit::Rect{300 + 40 + 5, 200 + 30 + 10, 200, tree_->height()}));
  EXPECT_EQ(ScreenRect(*window_), (kit::Rect{300, 200, 400, 300}));
}

TEST_F(LauncherStateLogTest, ANodesRowFollowsTheScrollAndOnlyRowsOnScreenHaveOne) {
  tree_->SetTopRow(3);  // rows: 0 the group, 1..20 the servers; s2 is the first shown
  const int h = tree_->item_height();
  struct Case {
    const char* what;
    const kit::TreeNode* node;
    kit::Rect row;  // empty: no row on screen
  };
  const Case cases[] = {
      {"scrolled away above", servers_[1], {}},
      {"the first row shown", servers_[2], {1, 1, 198, h}},
      {"the last row shown", servers_[7], {1, 1 + 5 * h, 198, h}},
      {"below the last row", servers_[8], {}},
      {"the group scrolled away", group_, {}},
      {"under a collapsed group", hidden_, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const kit::Rect row = NodeRowRect(*tree_, *c.node);
    EXPECT_EQ(row, c.row);
    if (!row.Empty()) {
      EXPECT_EQ(tree_->NodeAt({row.x + row.width / 2, row.y + row.height / 2}), c.node);
    }
  }
}

}  // namespace
}  // namespace brevlin
