/*
 * Presents the skin's widgets through the small control interfaces that the server-list fill
 * writes to. The constructor walks the form's components once, tests each widget against five
 * widget types in a fixed order, and keeps a thin adapter that holds a reference to the matching
 * widget. The adapters forward each call to their widget; update bracketing and node images do
 * nothing, because the kit tree has no image support. Widgets of any other type, and image buttons
 * of a kind other than URL, are not collected.
 */
#include "app/main_window_lists.h"

#include "model/server_items.h"
#include "ui/skin/main_form.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"

namespace brevlin {
namespace {

class Browser : public IWebBrowserControl {
 public:
  explicit Browser(TuWebBrowser& w) : w_(w) {}
  void Navigate(const std::string& url) override { w_.Navigate(url); }

 private:
  TuWebBrowser& w_;
};

class LinkButton : public IURLButtonControl {
 public:
  explicit LinkButton(TuImageButton& b) : b_(b) {}
  // The button's kind value is cast directly to TuURLKind.
  TuURLKind URLKind() const override { return static_cast<TuURLKind>(b_.URLKind()); }
  std::string URL() const override { return b_.URL(); }
  void SetURL(const std::string& url) override { b_.SetURL(url); }
  void SetEnabled(bool enabled) override { b_.SetEnabled(enabled); }

 private:
  TuImageButton& b_;
};

class ServerTree : public IServerTreeControl {
 public:
  explicit ServerTree(TuTreeView& t) : t_(t) {}
  // The tree draws between turns of the event loop, so a fill never shows half done.
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Clear() override { t_.Clear(); }
  std::size_t TopLevelCount() const override { return t_.roots().size(); }
  // at() throws std::out_of_range for an index past the last root.
  std::string TopLevelText(std::size_t index) const override { return t_.roots().at(index)->text; }
  // The kit appends the node as the last root, so its index is the root count minus one.
  std::size_t AddTopLevel(const std::string& text) override {
    t_.AddNode(nullptr, text);
    return t_.roots().size() - 1;
  }
  // The kit tree draws no node images; a skin's tree has no image list.
  void SetTopLevelImage(std::size_t, int) override {}
  // The optional image index is ignored; an unknown group index throws std::out_of_range through
  // at().
  void AddServer(std::size_t group, const std::string& text, const TServerItem* item, std::optional<int>) override {
    t_.AddNode(t_.roots().at(group).get(), text, item);
  }
  // Zero matches the absence of an image list, so callers have no image to select.
  int ImageCount() const override { return 0; }
  void ExpandAll() override { t_.FullExpand(); }

 private:
  TuTreeView& t_;
};

class ServerCombo : public IServerComboControl {
 public:
  explicit ServerCombo(TuServerCombobox& c) : c_(c) {}
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Clear() override { c_.Clear(); }
  void Add(const std::string& text, const TServerItem* item) override { c_.AddServer(text, item); }
  // An index at or past the item count clears the selection instead; for example, with 3 items an
  // index of 5 becomes -1. Negative indices are passed on unchanged.
  void SelectIndex(int index) override { c_.SetItemIndex(index < c_.count() ? index : -1); }

 private:
  TuServerCombobox& c_;
};

class ResolutionCombo : public IResolutionComboControl {
 public:
  explicit ResolutionCombo(TuFplCombobox& c) : c_(c) {}
  void Clear() override { c_.Clear(); }
  void Add(const std::string& text) override { c_.AddItem(text); }
  void SelectIndex(int index) override { c_.SetItemIndex(index < c_.count() ? index : -1); }

 private:
  TuFplCombobox& c_;
};

}  // namespace

// Each widget becomes at most one adapter: the first type that matches wins.
MainWindowLists::MainWindowLists(TMainForm& form) {
  for (SkinComponent* c : form.components()) {
    kit::Widget& w = c->AsWidget();
    if (auto* web = dynamic_cast<TuWebBrowser*>(&w)) {
      browsers_.push_back(std::make_unique<Browser>(*web));
    } else if (auto* b = dynamic_cast<TuImageButton*>(&w); b && b->kind() == SkinButtonKind::kURL) {
      buttons_.push_back(std::make_unique<LinkButton>(*b));
    } else if (auto* tree = dynamic_cast<TuTreeView*>(&w)) {
      trees_.push_back(std::make_unique<ServerTree>(*tree));
    } else if (auto* combo = dynamic_cast<TuServerCombobox*>(&w)) {
      servers_.push_back(std::make_unique<ServerCombo>(*combo));
    } else if (auto* sizes = dynamic_cast<TuFplCombobox*>(&w)) {
      sizes_.push_back(std::make_unique<ResolutionCombo>(*sizes));
    }
  }
}

MainWindowLists::~MainWindowLists() = default;

}  // namespace brevlin
