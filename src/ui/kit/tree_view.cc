/*
 * Keeps a tree of owned nodes and shows it as a flat list of rows. Rows walks the roots depth
 * first, going only into expanded nodes, and caches the list until StructureChanged marks it
 * stale. That list drives the scroll range, hit testing, keyboard movement and painting, and the
 * scroll position is the index of the top row. Select consults OnChanging, expands collapsed
 * ancestors, scrolls to the node and fires OnChange, and OnCustomDrawItem may adjust each row
 * before it is drawn.
 */
#include "ui/kit/tree_view.h"

#include <algorithm>

#include "ui/kit/list_box.h"
#include "ui/kit/text.h"

namespace brevlin::kit {

int TreeNode::Level() const {
  int level = 0;
  // Counts ancestors by following parent links, so each call costs the depth; Paint calls it once
  // per visible row.
  for (const TreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

TreeView::TreeView() {
  SetColor(kWindowColor);
  SetBounds({0, 0, 121, 97});
}

TreeNode& TreeView::AddNode(TreeNode* parent, std::string text, std::any data) {
  auto node = std::make_unique<TreeNode>();
  node->text = std::move(text);
  node->data = std::move(data);
  node->parent_ = parent;
  // The reference is taken before the unique_ptr moves into the vector; the node itself does not
  // move when the vector grows.
  TreeNode& ref = *node;
  (parent ? parent->children_ : roots_).push_back(std::move(node));
  StructureChanged();
  return ref;
}

void TreeView::Clear() {
  // selected_ is cleared before the nodes are destroyed, so it never points at a freed node.
  selected_ = nullptr;
  roots_.clear();
  scroll_.SetPosition(0);
  StructureChanged();
}

std::size_t TreeView::CountNodes() const {
  std::size_t n = 0;
  // Counts every node, expanded or not, unlike VisibleRowCount.
  std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> walk = [&](const auto& v) {
    for (const auto& c : v) {
      ++n;
      walk(c->children_);
    }
  };
  walk(roots_);
  return n;
}

void TreeView::StructureChanged() {
  // Every structural change ends here: the row cache goes stale, the scroll range is recomputed
  // from the new row count, and the widget is repainted.
  rows_valid_ = false;
  UpdateScroll();
  Invalidate();
}

const std::vector<TreeNode*>& TreeView::Rows() {
  // The cached list is returned until StructureChanged clears rows_valid_.
  if (rows_valid_) return rows_;
  rows_.clear();
  std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> walk = [&](const auto& v) {
    for (const auto& c : v) {
      rows_.push_back(c.get());
      if (c->expanded_) walk(c->children_);
    }
  };
  walk(roots_);
  rows_valid_ = true;
  return rows_;
}

int TreeView::VisibleRowCount() { return static_cast<int>(Rows().size()); }

// A 15-pixel line height gives 19-pixel rows.
int TreeView::item_height() const { return LineHeight(font()) + 4; }

Rect TreeView::RowsArea() {
  Rect r = ClientRect().Inset(1);
  // The scroll bar takes its width off the right only while the rows exceed one page.
  if (scroll_.needed()) r.width -= VScrollBar::kWidth;
  return r;
}

void TreeView::UpdateScroll() {
  // The page is the number of whole rows fitting inside the 1-pixel border, at least 1: height 97
  // with 19-pixel rows gives 95 / 19 = 5. Scroll units are rows.
  int page = std::max(1, (height() - 2) / std::max(1, item_height()));
  scroll_.SetRange(VisibleRowCount(), page);
}

void TreeView::BoundsChanged(Rect) { UpdateScroll(); }

int TreeView::RowOf(const TreeNode* node) {
  const auto& rows = Rows();
  // A linear search over the visible rows; a node under a collapsed parent gives -1.
  auto it = std::find(rows.begin(), rows.end(), node);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

void TreeView::SetTopRow(int row) {
  // SetPosition clamps, so any row number is accepted, and nothing is repainted when the top row
  // stays the same.
  if (scroll_.SetPosition(row)) Invalidate();
}

void TreeView::ScrollIntoView(const TreeNode* node) {
  int row = RowOf(node);
  if (row < 0) return;
  // Scrolls as little as needed: up, so the row becomes the top one, or down, so it is the last
  // full row. With a page of 5, row 12 and top 3, the new top is 8.
  if (row < top_row()) SetTopRow(row);
  if (row >= top_row() + scroll_.page()) SetTopRow(row - scroll_.page() + 1);
}

bool TreeView::Select(TreeNode* node) {
  // Reselecting the current node returns true without asking OnChanging or firing OnChange.
  if (node == selected_) return true;
  bool allow = true;
  if (OnChanging) OnChanging(*this, node, allow);
  if (!allow) return false;
  selected_ = node;
  // Collapsed ancestors are expanded first so the node has a row when ScrollIntoView looks for it;
  // otherwise RowOf would give -1 and nothing would scroll.
  for (TreeNode* p = node ? node->parent_ : nullptr; p; p = p->parent_) {
    if (!p->expanded_) {
      p->expanded_ = true;
      StructureChanged();
    }
  }
  ScrollIntoView(node);
  Invalidate();
  if (OnChange) OnChange(*this, node);
  return true;
}

void TreeView::Expand(TreeNode* node, bool expand) {
  if (!node || node->expanded_ == expand) return;
  node->expanded_ = expand;
  StructureChanged();
}

void TreeView::SetAllExpanded(std::vector<std::unique_ptr<TreeNode>>& nodes, bool e) {
  for (auto& n : nodes) {
    // Only nodes with children change their flag, but the recursion still visits every node.
    if (n->has_children()) n->expanded_ = e;
    SetAllExpanded(n->children_, e);
  }
}

void TreeView::FullExpand() {
  SetAllExpanded(roots_, true);
  // SetAllExpanded leaves the row cache alone, so StructureChanged runs once after the whole walk.
  StructureChanged();
}

void TreeView::FullCollapse() {
  SetAllExpanded(roots_, false);
  StructureChanged();
}

TreeNode* TreeView::NodeAt(Point p) {
  Rect area = RowsArea();
  if (!area.Contains(p)) return nullptr;
  // Row = top row + pixels below the area top / row height: top 4, 45 pixels down, 19-pixel rows
  // gives row 6.
  int row = top_row() + (p.y - area.y) / std::max(1, item_height());
  const auto& rows = Rows();
  return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

void TreeView::MouseDown(const MouseEvent& ev) {
  // The scroll bar gets the press first; when it claims it, node hit testing is skipped, but the
  // owner's OnMouseDown still runs.
  if (scroll_.MouseDown(ev.pos, VScrollBar::TrackFor(ClientRect().Inset(1)))) {
    Invalidate();
    Widget::MouseDown(ev);
    return;
  }
  if (TreeNode* node = NodeAt(ev.pos)) {
    // The expand button spans the node's indentation plus one indent step: level 2 with indent 19
    // reaches x = 58.
    const int button_right = 1 + node->Level() * indent_ + indent_;
    // A left click left of that edge, or a left double click anywhere on the row, toggles
    // expansion; right clicks never do.
    if (node->has_children() && (ev.pos.x < button_right || ev.clicks >= 2) && ev.button == MouseButton::kLeft) {
      Expand(node, !node->expanded_);
    }
    // The selection changes first, then the owner hears of the press (and can ask
    // NodeAt for what was hit).
    if (ev.button == MouseButton::kLeft || ev.button == MouseButton::kRight) Select(node);
  }
  Widget::MouseDown(ev);
}

void TreeView::MouseMove(const MouseEvent& ev) {
  Widget::MouseMove(ev);
  // A drag only repaints when the top row actually changed.
  if (scroll_.MouseMove(ev.pos, VScrollBar::TrackFor(ClientRect().Inset(1)))) Invalidate();
}

void TreeView::MouseUp(const MouseEvent& ev) {
  if (scroll_.dragging()) {
    scroll_.MouseUp();
    Invalidate();
  }
  Widget::MouseUp(ev);
}

bool TreeView::MouseWheel(const MouseEvent& ev) {
  // Each wheel unit moves three rows, with a positive wheel value moving toward the top; the event
  // is always reported as handled.
  SetTopRow(top_row() - ev.wheel * 3);
  return true;
}

void TreeView::KeyDown(KeyEvent& ev) {
  // The base handler runs OnKeyDown first; when that marks the key handled, the tree does nothing.
  Widget::KeyDown(ev);
  if (ev.handled) return;
  const auto& rows = Rows();
  if (rows.empty()) return;
  // row is -1 when nothing is selected.
  int row = RowOf(selected_);
  TreeNode* target = nullptr;
  switch (ev.key) {
    case Key::kUp:
    case Key::kDown:
    case Key::kHome:
    case Key::kEnd:
      target = rows[*StepThroughList(ev.key, row, static_cast<int>(rows.size()), 0)];
      break;
    case Key::kLeft:
      // Left first collapses an expanded selection; a second Left moves to the parent. For a
      // top-level node the parent is null, and the selection stays.
      if (selected_ && selected_->expanded_) {
        Expand(selected_, false);
      } else if (selected_) {
        target = selected_->parent_;
      }
      break;
    case Key::kRight:
      // Right expands a collapsed node, and on an expanded one moves to its first child.
      if (selected_ && selected_->has_children()) {
        if (!selected_->expanded_) {
          Expand(selected_, true);
        } else {
          target = selected_->children_.front().get();
        }
      }
      break;
    default:
      return;
  }
  // Arrow, Home and End keys are marked handled even when they change nothing; other keys returned
  // above.
  ev.handled = true;
  if (target) Select(target);
}

void TreeView::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  Rect area = RowsArea();
  {
    CanvasSave save(canvas);
    canvas.ClipTo(area);
    const auto& rows = Rows();
    const int ih = item_height();
    const Font base = EffectiveFont();
    // Drawing starts at the top row and stops at the last row or at the bottom of the area.
    for (int r = top_row(), y = area.y; r < static_cast<int>(rows.size()) && y < area.Bottom(); ++r, y += ih) {
      const TreeNode& node = *rows[r];
      const int x = area.x + node.Level() * indent_;
      // Each row starts from the effective font (disabled colour when disabled), the widget colour
      // and the selected flag, and the callback may change any of them.
      TreeItemDraw d{base, color(), &node == selected_, false};
      if (OnCustomDrawItem) OnCustomDrawItem(*this, node, d);
      // The row is filled only when its background differs from the widget colour, which
      // PaintBackground has already painted.
      if (d.background != color()) canvas.FillRect({area.x, y, area.width, ih}, d.background);
      if (node.has_children()) {
        // A small triangle: pointing right when collapsed, down when expanded.
        const int cx = x + indent_ / 2, cy = y + ih / 2;
        Color arrow = d.font.color.Mix(color(), 100);
        if (node.expanded_) {
          const Point tri[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
          canvas.FillPolygon(tri, arrow);
        } else {
          const Point tri[] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 3, cy}};
          canvas.FillPolygon(tri, arrow);
        }
      }
      const int tx = x + indent_;
      const int tw = TextWidth(d.font, node.text);
      if (d.selected) {
        // Without focus the selection is drawn grey, so it stays visible.
        Color sel = focused() ? kSelectionColor : Color::Rgb(128, 128, 128);
        canvas.FillRect({tx - 2, y + 1, tw + 4, ih - 2}, sel);
      }
      // The text is centred vertically in the row by the drawing font's line height, which the
      // callback may have changed.
      canvas.DrawString(d.font, node.text, {tx, y + (ih - LineHeight(d.font)) / 2}, d.font.color);
    }
  }
  // The scroll bar is painted after the clipped block ends, so the row clip does not cut it off.
  scroll_.Paint(canvas, VScrollBar::TrackFor(ClientRect().Inset(1)));
}

}  // namespace brevlin::kit
