/*
 * Implements a scrolling list widget. Item changes and resizes set the range of the embedded
 * vertical scroll bar, whose position is the top visible row, and the selection is kept in
 * item_index_ (-1 for none). Mouse input goes first to the scroll bar and then maps points to rows
 * through ItemsArea, while keys go through StepThroughList. Painting clips to the items area,
 * draws rows from the top index and lets OnItemColor adjust each row's colours.
 */
#include "ui/kit/list_box.h"

#include <algorithm>

#include "ui/kit/text.h"

namespace brevlin::kit {

// The result is clamped to 0..count-1, e.g. count 10, page 4, current 8: PageDown gives min(9, 12)
// = 9. With no selection (current -1), Down gives 0 and PageDown counts from 0, giving 4.
std::optional<int> StepThroughList(Key key, int current, int count, int page) {
  if (count <= 0) return std::nullopt;
  switch (key) {
    case Key::kUp:
      return std::max(0, current - 1);
    case Key::kDown:
      return std::min(count - 1, current + 1);
    case Key::kHome:
      return 0;
    case Key::kEnd:
      return count - 1;
    case Key::kPageUp:
      return std::max(0, current - page);
    case Key::kPageDown:
      return std::min(count - 1, std::max(0, current) + page);
    default:
      return std::nullopt;
  }
}

ListBox::ListBox() {
  SetColor(kWindowColor);
  SetBounds({0, 0, 120, 97});
}

void ListBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  UpdateScroll();
  Invalidate();
}

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Drops a selection that the new list no longer holds.
  if (item_index_ >= count()) item_index_ = -1;
  UpdateScroll();
  Invalidate();
}

void ListBox::Clear() {
  items_.clear();
  item_index_ = -1;
  UpdateScroll();
  Invalidate();
}

void ListBox::SetItemIndex(int index) {
  // Out-of-range indices become -1, so OnChange fires only when the selection really changes.
  if (index < -1 || index >= count()) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  ScrollIntoView(index);
  Invalidate();
  if (OnChange) OnChange(*this);
}

// A stored height of 0 or less falls back to the font's line height plus 2.
int ListBox::item_height() const { return item_height_ > 0 ? item_height_ : LineHeight(font()) + 2; }

void ListBox::SetItemHeight(int h) {
  item_height_ = h;
  UpdateScroll();
  Invalidate();
}

Rect ListBox::ItemsArea() const {
  Rect r = ClientRect().Inset(1);
  if (scroll_.needed()) r.width -= VScrollBar::kWidth;
  return r;
}

// Counts the rows that fit inside the 1-pixel frame, at least 1, e.g. height 97 with rows of 16
// gives 95 / 16 = 5.
int ListBox::VisibleRows() const { return std::max(1, (height() - 2) / std::max(1, item_height())); }

void ListBox::UpdateScroll() { scroll_.SetRange(count(), VisibleRows()); }

void ListBox::BoundsChanged(Rect) { UpdateScroll(); }

void ListBox::SetTopIndex(int index) {
  if (scroll_.SetPosition(index)) Invalidate();
}

void ListBox::ScrollIntoView(int index) {
  if (index < 0) return;
  if (index < top_index()) SetTopIndex(index);
  // Scrolls so the item becomes the last visible row.
  if (index >= top_index() + VisibleRows()) SetTopIndex(index - VisibleRows() + 1);
}

int ListBox::ItemAt(Point p) const {
  Rect area = ItemsArea();
  if (!area.Contains(p)) return -1;
  int i = top_index() + (p.y - area.y) / std::max(1, item_height());
  return i < count() ? i : -1;
}

void ListBox::MouseDown(const MouseEvent& ev) {
  Widget::MouseDown(ev);
  if (scroll_.MouseDown(ev.pos, VScrollBar::TrackFor(ClientRect().Inset(1)))) {
    Invalidate();
    return;
  }
  // With hot tracking a press does not select, since MouseMove already moves the highlight.
  if (ev.button == MouseButton::kLeft && !hot_track_) {
    int i = ItemAt(ev.pos);
    if (i >= 0) SetItemIndex(i);
  }
}

void ListBox::MouseMove(const MouseEvent& ev) {
  Widget::MouseMove(ev);
  if (scroll_.dragging()) {
    if (scroll_.MouseMove(ev.pos, VScrollBar::TrackFor(ClientRect().Inset(1)))) Invalidate();
    return;
  }
  if (hot_track_) {
    int i = ItemAt(ev.pos);
    if (i >= 0 && i != item_index_) {
      item_index_ = i;  // highlight only; the choice is made by the click
      Invalidate();
    }
  }
}

void ListBox::MouseUp(const MouseEvent& ev) {
  if (scroll_.dragging()) {
    scroll_.MouseUp();
    Invalidate();
    Widget::MouseUp(ev);
    return;
  }
  // The item is looked up before the base handler runs. OnItemClick fires for a left-button
  // release over any item.
  const int i = ev.button == MouseButton::kLeft ? ItemAt(ev.pos) : -1;
  Widget::MouseUp(ev);
  if (i >= 0 && OnItemClick) OnItemClick(*this, i);
}

bool ListBox::MouseWheel(const MouseEvent& ev) {
  // Each wheel unit moves the top row by three.
  SetTopIndex(top_index() - ev.wheel * 3);
  return true;
}

void ListBox::KeyDown(KeyEvent& ev) {
  Widget::KeyDown(ev);
  // An empty list ignores keys, and a key the base handler already took is not handled again.
  if (ev.handled || items_.empty()) return;
  std::optional<int> i = StepThroughList(ev.key, item_index_, count(), VisibleRows());
  if (!i) return;
  ev.handled = true;
  SetItemIndex(*i);
}

void ListBox::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  canvas.FrameRect(ClientRect(), focused() ? kHotBorderColor : kBorderColor);
  Rect area = ItemsArea();
  CanvasSave save(canvas);
  canvas.ClipTo(area);
  const Font f = EffectiveFont();
  const int ih = item_height();
  const int text_dy = (ih - LineHeight(f)) / 2;
  for (int i = top_index(), y = area.y; i < count() && y < area.Bottom(); ++i, y += ih) {
    // Each row starts with the font colour on the widget colour. The selected row uses white on
    // the selection colour, or on grey when the widget is disabled in the tree.
    ItemColors c{f.color, color(), i == item_index_};
    if (c.selected) {
      c.text = Color::Rgb(255, 255, 255);
      c.background = IsEnabledInTree() ? kSelectionColor : Color::Rgb(200, 200, 200);
    }
    if (OnItemColor) OnItemColor(*this, i, c);
    Rect row{area.x, y, area.width, ih};
    // Only rows whose background differs from the widget colour are filled, because
    // PaintBackground already covered the rest.
    if (c.background != color()) canvas.FillRect(row, c.background);
    canvas.DrawString(f, items_[i], {row.x + 3, y + text_dy}, c.text);
  }
  // Restore ends the items clip so the scroll bar column, which ItemsArea excludes, can be
  // painted. The Save after it leaves a saved state for the guard above.
  canvas.Restore();
  canvas.Save();
  scroll_.Paint(canvas, VScrollBar::TrackFor(ClientRect().Inset(1)));
}

}  // namespace brevlin::kit
