// A list of text items with one selected item, scrolling, keyboard navigation and owner
// colours per item. With hot tracking the highlight follows the mouse, as in the list of
// an open combo box.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/scroll_bar.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

// The item an arrow, Home, End or page key moves to from `current` in a list of `count`
// items that shows `page` rows; nothing for any other key.
std::optional<int> StepThroughList(Key key, int current, int count, int page);

// Colours of one item; a callback may change them before the item is drawn.
struct ItemColors {
  Color text;
  Color background;
  bool selected = false;
};

class ListBox : public Widget {
 public:
  ListBox();

  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  void Clear();
  const std::vector<std::string>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }

  int item_index() const { return item_index_; }
  // Selects an item (-1: none) and fires OnChange when it changed.
  void SetItemIndex(int index);
  int item_height() const;
  void SetItemHeight(int h);
  int top_index() const { return scroll_.position(); }
  void SetTopIndex(int index);
  void ScrollIntoView(int index);
  // The item at a point in widget coordinates, or -1.
  int ItemAt(Point p) const;
  bool hot_track() const { return hot_track_; }
  void SetHotTrack(bool h) { hot_track_ = h; }

  std::function<void(ListBox&)> OnChange;
  // A completed click on an item (after OnChange).
  std::function<void(ListBox&, int index)> OnItemClick;
  std::function<void(ListBox&, int index, ItemColors& colors)> OnItemColor;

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
  void UpdateScroll();
  int VisibleRows() const;
  Rect ItemsArea() const;

  std::vector<std::string> items_;
  int item_index_ = -1;
  int item_height_ = 0;  // 0: from the font
  bool hot_track_ = false;
  VScrollBar scroll_;
};

}  // namespace brevlin::kit
