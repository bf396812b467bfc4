// A drop-down list combo box: shows the chosen item and opens a list below itself (above,
// when the window has no room below). Items can get their own colours (owner colours),
// in the box and in the list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/list_box.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

enum class ComboStyle { kDropDownList, kOwnerDrawVariable };

class ComboBox : public Widget {
 public:
  ComboBox();
  ~ComboBox() override;

  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  void Clear();
  const std::vector<std::string>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  int item_index() const { return item_index_; }
  // Selects an item (-1: none); OnChange fires only for choices the user makes.
  void SetItemIndex(int index);
  std::string text() const;
  ComboStyle style() const { return style_; }
  void SetStyle(ComboStyle s) { style_ = s; }
  int drop_down_count() const { return drop_down_count_; }
  void SetDropDownCount(int n) { drop_down_count_ = std::max(1, n); }

  bool dropped_down() const { return dropped_; }
  void DropDown();
  void CloseUp();

  // The user chose an item (click in the list, arrow keys on the closed box).
  std::function<void(ComboBox&)> OnChange;
  std::function<void(ComboBox&, int index, ItemColors& colors)> OnItemColor;
  std::function<void(ComboBox&)> OnDropDown;

  bool AcceptsFocus() const override { return true; }
  void MouseDown(const MouseEvent& ev) override;
  bool MouseWheel(const MouseEvent& ev) override;
  void KeyDown(KeyEvent& ev) override;
  void Paint(Canvas& canvas) override;

 protected:
  void FocusChanged(bool focused) override;

 private:
  void Choose(int index);
  std::vector<std::string> items_;
  int item_index_ = -1;
  ComboStyle style_ = ComboStyle::kDropDownList;
  int drop_down_count_ = 8;
  bool dropped_ = false;
  std::unique_ptr<ListBox> list_;
};

}  // namespace brevlin::kit
