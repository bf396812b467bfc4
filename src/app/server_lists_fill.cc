/*
 * Fills the main window's controls from a TServerInfo. Link buttons get the page that matches
 * their kind. Server trees and server comboboxes are rebuilt from the server list, and resolution
 * comboboxes get the fixed size list. Each control is cleared first, so a refill replaces the
 * earlier entries. Trees and server comboboxes are refilled inside a BeginUpdate/EndUpdate
 * bracket, which is closed even when a control throws.
 */
#include "app/server_lists_fill.h"

#include "base/text.h"

namespace brevlin {
namespace {

// Null for ukCustom, so such a button keeps its skin's address and only its enabled state is
// recomputed.
const std::string* PageOf(const TServerInfo& info, TuURLKind kind) {
  switch (kind) {
    case ukHomePage:
      return &info.HomeURL();
    case ukPayPage:
      return &info.PayURL();
    case ukContactPage:
      return &info.ContactURL();
    case ukCustom:
      break;
  }
  return nullptr;
}

// BeginUpdate now, EndUpdate however the scope is left.
template <class Control>
class UpdateBracket {
 public:
  explicit UpdateBracket(Control& control) : control_(control) { control_.BeginUpdate(); }
  ~UpdateBracket() { control_.EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;

 private:
  Control& control_;
};

void FillTree(const TServerInfo& info, IServerTreeControl& tree) {
  UpdateBracket bracket(tree);
  tree.Clear();
  const int images = tree.ImageCount();
  for (const TServerItem& server : info.ServerList().All()) {
    std::size_t group = FindOrAddGroupNode(tree, server.GroupName());
    std::optional<int> image;
    // An index outside the tree's image list gives no image; for example, index 3 in a tree with 3
    // images is dropped.
    if (server.ImageIndex() >= 0 && server.ImageIndex() < images) image = server.ImageIndex();
    tree.AddServer(group, server.DisplayName(), &server, image);
  }
  tree.ExpandAll();
}

void FillServerCombo(const TServerInfo& info, IServerComboControl& combo) {
  {
    UpdateBracket bracket(combo);
    combo.Clear();
    for (const TServerItem& server : info.ServerList().All()) combo.Add(server.DisplayName(), &server);
  }
  // Selected after EndUpdate; with an empty server list, index 0 is past the end and selects
  // nothing.
  combo.SelectIndex(0);
}

void FillResolutions(IResolutionComboControl& combo) {
  combo.Clear();
  for (std::string_view text : kResolutionTexts) combo.Add(std::string(text));
  combo.SelectIndex(1);
}

}  // namespace

std::size_t FindOrAddGroupNode(IServerTreeControl& tree, std::string_view GroupName) {
  for (std::size_t i = 0; i < tree.TopLevelCount(); ++i) {
    // Groups match without regard to case, so "East" and "east" share one node.
    if (SameText(tree.TopLevelText(i), GroupName)) return i;
  }
  std::size_t index = tree.AddTopLevel(std::string(GroupName));
  if (tree.ImageCount() >= 1) tree.SetTopLevelImage(index, 0);
  return index;
}

void FillServerLists(const TServerInfo& info, IServerListsView& view) {
  for (IWebBrowserControl* browser : view.WebBrowsers()) browser->Navigate(info.LoginURL());
  for (IURLButtonControl* button : view.URLButtons()) {
    if (const std::string* page = PageOf(info, button->URLKind())) button->SetURL(*page);
    button->SetEnabled(!button->URL().empty());
  }
  for (IServerTreeControl* tree : view.ServerTrees()) FillTree(info, *tree);
  for (IServerComboControl* combo : view.ServerComboboxes()) FillServerCombo(info, *combo);
  for (IResolutionComboControl* combo : view.ResolutionComboboxes()) FillResolutions(*combo);
}

}  // namespace brevlin
