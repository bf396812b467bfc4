/*
 * Tests that FillServerLists copies a TServerInfo into a fake server-list view. In the tree,
 * servers are grouped by group name without regard to case, and an image index is kept only if the
 * tree has that many images. The server combobox is refilled, and a fixed list of nine resolutions
 * is refilled too. Browsers are sent to the login page, and link buttons get their page from their
 * kind. Entries already in the view are replaced, so a second fill with an empty TServerInfo
 * leaves empty lists.
 */
#include "app/server_lists_fill.h"

#include <gtest/gtest.h>

#include "fake_server_lists_view.h"

namespace brevlin {
namespace {

using testing::FakeTree;
using testing::FakeURLButton;
using testing::FakeView;

// Appends a server to the list and returns it, so a test can compare node and entry pointers
// against Items(i); an image of -1 means none.
TServerItem& AddServer(TServerInfo& info, std::string group, std::string name, int image = -1) {
  TServerItem& s = info.ServerList().Add();
  s.SetGroupName(std::move(group));
  s.SetDisplayName(std::move(name));
  s.SetImageIndex(image);
  return s;
}

TEST(FillServerLists, GroupsServersWithoutRegardToCaseAndChecksImageIndexes) {
  TServerInfo info;
  AddServer(info, "A", "one", 7);  // beyond the tree's five images: keeps the default
  AddServer(info, "B", "two", 4);
  AddServer(info, "a", "three", 0);
  AddServer(info, "b", "four", -1);
  auto view = FakeView::Standard(5);
  FakeTree& tree = *view->trees[0];
  // A group already in the tree must be removed by the fill.
  tree.groups.push_back({"old group"});

  FillServerLists(info, *view);

  ASSERT_EQ(tree.groups.size(), 2u);
  EXPECT_EQ(tree.groups[0].text, "A");  // the first one created names the group
  EXPECT_EQ(tree.groups[1].text, "B");
  // With images present, a group node gets image 0.
  EXPECT_EQ(tree.groups[0].image, 0);
  ASSERT_EQ(tree.groups[0].children.size(), 2u);
  EXPECT_EQ(tree.groups[0].children[0].text, "one");
  // Index 7 is not below the tree's 5 images, so it becomes -1, while index 4 in group B is kept.
  EXPECT_EQ(tree.groups[0].children[0].image, -1);
  EXPECT_EQ(tree.groups[0].children[0].item, &info.ServerList().Items(0));
  EXPECT_EQ(tree.groups[0].children[1].text, "three");
  EXPECT_EQ(tree.groups[0].children[1].image, 0);
  EXPECT_EQ(tree.groups[1].children[0].image, 4);
  EXPECT_EQ(tree.groups[1].children[1].image, -1);
  // One update bracket was opened, and a depth of zero shows it was closed again.
  EXPECT_TRUE(tree.expanded);
  EXPECT_EQ(tree.brackets, 1);
  EXPECT_EQ(tree.depth, 0);

  // A tree without images gets no image on any node.
  auto plain = FakeView::Standard(0);
  // The same servers, but with a zero-image tree, so even the in-range indexes 4 and 0 become -1.
  FillServerLists(info, *plain);
  EXPECT_EQ(plain->trees[0]->groups[0].image, -1);
  EXPECT_EQ(plain->trees[0]->groups[1].children[0].image, -1);
}

TEST(FillServerLists, FillsTheComboboxesAndSelectsTheirFirstEntries) {
  TServerInfo info;
  AddServer(info, "A", "one");
  AddServer(info, "B", "two");
  auto view = FakeView::Standard();
  // Stale entries in both comboboxes must be replaced, not appended to.
  view->combos[0]->entries.emplace_back("stale", nullptr);
  view->resolutions[0]->entries.push_back("stale");
  FillServerLists(info, *view);

  auto& combo = *view->combos[0];
  ASSERT_EQ(combo.entries.size(), 2u);
  EXPECT_EQ(combo.entries[1].first, "two");
  EXPECT_EQ(combo.entries[1].second, &info.ServerList().Items(1));
  EXPECT_EQ(combo.selected, 0);
  EXPECT_EQ(combo.depth, 0);
  auto& resolutions = *view->resolutions[0];
  EXPECT_EQ(resolutions.entries, (std::vector<std::string>{"800*600", "1024*768", "1280*800", "1280*1024", "1366*768",
                                                           "1440*900", "1660*900", "1680*1050", "1920*1080"}));
  // Index 1 selects "1024*768", not the first resolution.
  EXPECT_EQ(resolutions.selected, 1);

  TServerInfo empty;
  // With no servers the combobox has nothing to select, so it reports -1, and the resolution list
  // is refilled to nine rather than doubled.
  FillServerLists(empty, *view);
  EXPECT_TRUE(combo.entries.empty());
  EXPECT_EQ(combo.selected, -1);
  EXPECT_TRUE(view->trees[0]->groups.empty());
  EXPECT_EQ(resolutions.entries.size(), 9u);
}

TEST(FillServerLists, PointsBrowsersAndLinkButtonsAtThePublishedPages) {
  TServerInfo info;
  info.SetLoginURL("http://login.example.test/");
  info.SetHomeURL("http://home.example.test/");
  // An empty pay page must leave its button disabled.
  info.SetPayURL("");
  info.SetContactURL("http://contact.example.test/");
  FakeView view;
  view.browsers.push_back(std::make_unique<testing::FakeBrowser>());
  view.browsers.push_back(std::make_unique<testing::FakeBrowser>());
  // The page a button shows depends only on its kind, whatever URL it held before, except for
  // ukCustom buttons, which keep their own URL and are disabled when it is empty.
  for (auto [kind, url] : std::initializer_list<std::pair<TuURLKind, const char*>>{
           {ukHomePage, "skin"}, {ukPayPage, "skin"}, {ukContactPage, ""}, {ukCustom, "http://own/"}, {ukCustom, ""}}) {
    view.buttons.push_back(std::make_unique<FakeURLButton>(kind, url));
    view.buttons.back()->enabled = !view.buttons.back()->enabled;  // the fill must set it either way
  }
  FillServerLists(info, view);

  // Each browser loads the login page exactly once.
  for (auto& browser : view.browsers) EXPECT_EQ(browser->visited, std::vector<std::string>{info.LoginURL()});
  struct Expect {
    std::string url;
    bool enabled;
  };
  std::vector<Expect> expected = {{"http://home.example.test/", true},
                                  {"", false},
                                  {"http://contact.example.test/", true},
                                  {"http://own/", true},
                                  {"", false}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(view.buttons[i]->url, expected[i].url) << i;
    EXPECT_EQ(view.buttons[i]->enabled, expected[i].enabled) << i;
  }
}

}  // namespace
}  // namespace brevlin
