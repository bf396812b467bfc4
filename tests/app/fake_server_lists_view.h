// A main window made of recording fakes, for the server-list fill.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/server_lists_view.h"
#include "model/server_items.h"

namespace brevlin::testing {

// Appends each navigated URL in call order, so a test reads the page last shown with
// visited.back().
struct FakeBrowser : IWebBrowserControl {
  std::vector<std::string> visited;
  void Navigate(const std::string& url) override { visited.push_back(url); }
};

struct FakeURLButton : IURLButtonControl {
  // Kind and URL are set at construction. SetEnabled only records the flag, which starts true.
  FakeURLButton(TuURLKind k, std::string u) : kind(k), url(std::move(u)) {}
  TuURLKind kind;
  std::string url;
  bool enabled = true;
  TuURLKind URLKind() const override { return kind; }
  std::string URL() const override { return url; }
  void SetURL(const std::string& u) override { url = u; }
  void SetEnabled(bool e) override { enabled = e; }
};

// Records the tree's groups as top-level nodes, each holding its server nodes. A server node keeps
// the item pointer exactly as given, so a test can check whether it still points into the current
// model. Group access goes through at(), so a bad group index throws std::out_of_range instead of
// writing past the end.
struct FakeTree : IServerTreeControl {
  struct Node {
    std::string text;
    int image = -1;  // -1: the tree's default image
    const TServerItem* item = nullptr;
    std::vector<Node> children;
  };
  explicit FakeTree(int image_count = 0) : images(image_count) {}
  int images;
  std::vector<Node> groups;
  // depth is BeginUpdate calls minus EndUpdate calls, so it is 0 once every bracket is closed.
  // brackets counts each BeginUpdate ever made and is never decremented.
  int depth = 0;  // open update brackets
  int brackets = 0;
  bool expanded = false;
  void BeginUpdate() override {
    ++depth;
    ++brackets;
  }
  void EndUpdate() override { --depth; }
  // Clear also drops expanded, so a refill shows as expanded only after a later ExpandAll.
  void Clear() override {
    groups.clear();
    expanded = false;
  }
  std::size_t TopLevelCount() const override { return groups.size(); }
  std::string TopLevelText(std::size_t i) const override { return groups.at(i).text; }
  std::size_t AddTopLevel(const std::string& text) override {
    groups.push_back({text});
    // The new group's index is its position: the third group added returns 2.
    return groups.size() - 1;
  }
  void SetTopLevelImage(std::size_t i, int image) override { groups.at(i).image = image; }
  void AddServer(std::size_t group, const std::string& text, const TServerItem* item,
                 std::optional<int> image) override {
    // An absent image is stored as -1, the same marker as a node left on the tree's default image.
    groups.at(group).children.push_back({text, image.value_or(-1), item});
  }
  int ImageCount() const override { return images; }
  void ExpandAll() override { expanded = true; }
};

struct FakeServerCombo : IServerComboControl {
  std::vector<std::pair<std::string, const TServerItem*>> entries;
  int selected = -1;
  int depth = 0;
  void BeginUpdate() override { ++depth; }
  void EndUpdate() override { --depth; }
  void Clear() override { entries.clear(); }
  void Add(const std::string& text, const TServerItem* item) override { entries.emplace_back(text, item); }
  // An index past the last entry selects nothing (-1). With two entries, SelectIndex(1) gives 1
  // and SelectIndex(2) gives -1. A negative index is kept as given.
  void SelectIndex(int i) override { selected = i < static_cast<int>(entries.size()) ? i : -1; }
};

struct FakeResolutionCombo : IResolutionComboControl {
  std::vector<std::string> entries;
  int selected = -1;
  void Clear() override { entries.clear(); }
  void Add(const std::string& text) override { entries.push_back(text); }
  // Unlike the server combobox, this one stores any index without checking it against the entries.
  void SelectIndex(int i) override { selected = i; }
};

// Owns each control through a unique_ptr. The interface getters hand out raw pointers to them.
struct FakeView : IServerListsView {
  std::vector<std::unique_ptr<FakeBrowser>> browsers;
  std::vector<std::unique_ptr<FakeURLButton>> buttons;
  std::vector<std::unique_ptr<FakeTree>> trees;
  std::vector<std::unique_ptr<FakeServerCombo>> combos;
  std::vector<std::unique_ptr<FakeResolutionCombo>> resolutions;

  // One control of each kind, a tree with `tree_images` images.
  static std::unique_ptr<FakeView> Standard(int tree_images = 3) {
    // Standard adds no URL button, so URLButtons() is empty until a test pushes one.
    auto v = std::make_unique<FakeView>();
    v->browsers.push_back(std::make_unique<FakeBrowser>());
    v->trees.push_back(std::make_unique<FakeTree>(tree_images));
    v->combos.push_back(std::make_unique<FakeServerCombo>());
    v->resolutions.push_back(std::make_unique<FakeResolutionCombo>());
    return v;
  }

  // Builds a vector of non-owning pointers. They stay valid only while the owning vector keeps the
  // object, so replacing an element, as tests do with combos[0], leaves earlier pointers dangling.
  template <class T, class I>
  static std::vector<I*> Raw(const std::vector<std::unique_ptr<T>>& v) {
    std::vector<I*> out;
    for (const auto& p : v) out.push_back(p.get());
    return out;
  }
  std::vector<IWebBrowserControl*> WebBrowsers() override { return Raw<FakeBrowser, IWebBrowserControl>(browsers); }
  std::vector<IURLButtonControl*> URLButtons() override { return Raw<FakeURLButton, IURLButtonControl>(buttons); }
  std::vector<IServerTreeControl*> ServerTrees() override { return Raw<FakeTree, IServerTreeControl>(trees); }
  std::vector<IServerComboControl*> ServerComboboxes() override {
    return Raw<FakeServerCombo, IServerComboControl>(combos);
  }
  std::vector<IResolutionComboControl*> ResolutionComboboxes() override {
    return Raw<FakeResolutionCombo, IResolutionComboControl>(resolutions);
  }
};

}  // namespace brevlin::testing
