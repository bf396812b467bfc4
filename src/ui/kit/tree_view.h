// A tree of text nodes (groups with children), drawn without root lines, with expand
// buttons, a selection that stays visible without focus, scrolling, a per-item draw
// callback that may change colours, and a guard that can refuse a selection change.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/scroll_bar.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

class TreeView;

class TreeNode {
 public:
  std::string text;
  std::any data;  // the owner's object for this node
  std::int64_t tag = 0;

  TreeNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<TreeNode>>& children() const { return children_; }
  bool has_children() const { return !children_.empty(); }
  bool expanded() const { return expanded_; }
  int Level() const;  // 0 for a top-level node

 private:
  friend class TreeView;
  TreeNode* parent_ = nullptr;
  bool expanded_ = false;
  std::vector<std::unique_ptr<TreeNode>> children_;
};

// What the item-draw callback may change before a node is drawn.
struct TreeItemDraw {
  Font font;         // the font colour is the text colour
  Color background;  // row background
  bool selected = false;
  bool hot = false;
};

class TreeView : public Widget {
 public:
  TreeView();

  // Adds a node under `parent` (nullptr: top level) and returns it.
  TreeNode& AddNode(TreeNode* parent, std::string text, std::any data = {});
  void Clear();
  const std::vector<std::unique_ptr<TreeNode>>& roots() const { return roots_; }
  std::size_t CountNodes() const;

  TreeNode* selected() const { return selected_; }
  // Asks OnChanging, then selects and fires OnChange. False when the guard refused.
  bool Select(TreeNode* node);
  void Expand(TreeNode* node, bool expand = true);
  void FullExpand();
  void FullCollapse();
  // The node on the row at a point (widget coordinates), or null.
  TreeNode* NodeAt(Point p);
  int item_height() const;
  int indent() const { return indent_; }
  int top_row() const { return scroll_.position(); }
  void SetTopRow(int row);
  void ScrollIntoView(const TreeNode* node);
  int VisibleRowCount();  // rows of the expanded tree

  // Before the selection changes; set allow to false to keep the old selection.
  std::function<void(TreeView&, TreeNode* node, bool& allow)> OnChanging;
  std::function<void(TreeView&, TreeNode* node)> OnChange;
  std::function<void(TreeView&, const TreeNode& node, TreeItemDraw& draw)> OnCustomDrawItem;

  bool AcceptsFocus() const override { return true; }
  void MouseDown(const MouseEvent& ev) override;
  void MouseMove(const MouseEvent& ev) override;
  void MouseUp(const MouseEvent& ev) override;
  bool MouseWheel(const MouseEvent& ev) override;
  void KeyDown(KeyEvent& ev) override;
  void Paint(Canvas& canvas) override;

 protected:
  void BoundsChanged(Rect old_bounds) override;

 private:
  const std::vector<TreeNode*>& Rows();
  void StructureChanged();
  int RowOf(const TreeNode* node);
  Rect RowsArea();
  void SetAllExpanded(std::vector<std::unique_ptr<TreeNode>>& nodes, bool e);
  void UpdateScroll();

  std::vector<std::unique_ptr<TreeNode>> roots_;
  TreeNode* selected_ = nullptr;
  int indent_ = 19;
  std::vector<TreeNode*> rows_;
  bool rows_valid_ = false;
  VScrollBar scroll_;
};

}  // namespace brevlin::kit
