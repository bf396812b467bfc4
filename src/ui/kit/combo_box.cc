/*
 * Holds a list of strings and a chosen index, and shows the choice in a box that opens an owned
 * ListBox as the window's popup. DropDown copies font, colour and items into the list, sizes and
 * places it, and opens it. The popup's close callback and CloseUp both clear dropped_. Choices
 * from list clicks, Enter, the wheel and arrow keys all go through Choose, which fires OnChange
 * only for a new valid index. SetItemIndex changes the index without firing it.
 */
#include "ui/kit/combo_box.h"

#include <algorithm>

#include "ui/kit/text.h"
#include "ui/kit/window.h"

namespace brevlin::kit {

ComboBox::ComboBox() : list_(std::make_unique<ListBox>()) {
  SetColor(kWindowColor);
  SetBounds({0, 0, 145, 22});
  list_->SetHotTrack(true);
  // Closes the popup first, so dropped_ is already false when Choose fires OnChange.
  list_->OnItemClick = [this](ListBox&, int index) {
    CloseUp();
    Choose(index);
  };
  list_->OnItemColor = [this](ListBox&, int index, ItemColors& c) {
    if (OnItemColor) OnItemColor(*this, index, c);
  };
}

// Closes a popup that is still open, so the window is not left showing the list this object owns.
ComboBox::~ComboBox() { CloseUp(); }

void ComboBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  Invalidate();
}

void ComboBox::SetItems(std::vector<std::string> items) {
  CloseUp();
  items_ = std::move(items);
  // An index beyond the new items falls back to -1. A smaller one is kept, even if it now names a
  // different string.
  if (item_index_ >= count()) item_index_ = -1;
  Invalidate();
}

void ComboBox::Clear() {
  CloseUp();
  items_.clear();
  item_index_ = -1;
  Invalidate();
}

void ComboBox::SetItemIndex(int index) {
  // Any out-of-range index, such as -2 or count(), becomes -1 (no selection).
  if (index < -1 || index >= count()) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  Invalidate();
}

std::string ComboBox::text() const { return item_index_ >= 0 ? items_[item_index_] : std::string(); }

void ComboBox::Choose(int index) {
  if (index < 0 || index >= count() || index == item_index_) return;
  SetItemIndex(index);
  if (OnChange) OnChange(*this);
}

void ComboBox::DropDown() {
  Window* w = window();
  if (dropped_ || !w || items_.empty()) return;
  if (OnDropDown) OnDropDown(*this);
  list_->SetFont(font());
  list_->SetColor(color());
  list_->SetItems(items_);
  // Shows at most drop_down_count_ rows. For example, 20 items with a count of 8 and an item
  // height of 16 give 8 * 16 + 2 = 130 pixels.
  const int rows = std::min(count(), drop_down_count_);
  const int h = rows * list_->item_height() + 2;
  Rect me = WindowRect();
  Rect area{me.x, me.Bottom(), me.width, h};
  // Moves the list above the box only when it would pass the window's bottom and there is room
  // above. Otherwise it stays below, even if it is cut off.
  if (area.Bottom() > w->height() && me.y - h >= 0) area.y = me.y - h;
  // Set before OpenPopup; the callback clears it when the window closes the popup by itself.
  dropped_ = true;
  w->OpenPopup(list_.get(), area, [this] {
    dropped_ = false;
    Invalidate();
  });
  // The list's own OnChange stays empty, so moving its highlight chooses nothing. Only a click or
  // Enter makes a choice.
  list_->OnChange = nullptr;
  list_->SetItemIndex(item_index_);
  list_->ScrollIntoView(item_index_);
  Invalidate();
}

void ComboBox::CloseUp() {
  if (!dropped_) return;
  dropped_ = false;
  // Closes the window's popup only if it is still this list, so another widget's popup is left
  // alone.
  if (Window* w = window(); w && w->popup() == list_.get()) w->ClosePopup();
  Invalidate();
}

void ComboBox::FocusChanged(bool focused) {
  if (!focused) CloseUp();
}

void ComboBox::MouseDown(const MouseEvent& ev) {
  Widget::MouseDown(ev);
  if (ev.button != MouseButton::kLeft) return;
  if (dropped_) {
    CloseUp();
  } else {
    DropDown();
  }
}

bool ComboBox::MouseWheel(const MouseEvent& ev) {
  if (dropped_ || items_.empty()) return true;
  // A positive wheel value steps back. For example, from index -1 a wheel of -1 gives clamp(0) =
  // item 0.
  Choose(std::clamp(item_index_ - ev.wheel, 0, count() - 1));
  return true;
}

void ComboBox::KeyDown(KeyEvent& ev) {
  Widget::KeyDown(ev);
  if (ev.handled) return;
  const bool alt_down = ev.mods.alt && (ev.key == Key::kDown || ev.key == Key::kUp);
  if (ev.key == Key::kF4 || alt_down) {  // F4 or Alt+arrow toggles the list
    dropped_ ? CloseUp() : DropDown();
    ev.handled = true;
    return;
  }
  if (dropped_) {
    switch (ev.key) {
      case Key::kEnter: {
        // The highlighted index may be -1; Choose ignores that.
        int i = list_->item_index();
        CloseUp();
        Choose(i);
        ev.handled = true;
        return;
      }
      case Key::kEscape:
        CloseUp();
        ev.handled = true;
        return;
      default:
        // Other keys move the list's highlight; item_index_ stays unchanged until Enter.
        list_->KeyDown(ev);
        return;
    }
  }
  std::optional<int> i = StepThroughList(ev.key, item_index_, count(), drop_down_count_);
  // Keys that StepThroughList does not step on are left unhandled for the window.
  if (!i) return;
  ev.handled = true;
  Choose(*i);
}

void ComboBox::Paint(Canvas& canvas) {
  const bool on = IsEnabledInTree();
  canvas.FillRect(ClientRect(), on ? color() : Color::Rgb(240, 240, 240));
  canvas.FrameRect(ClientRect(), (hovered() || focused() || dropped_) && on ? kHotBorderColor : kBorderColor);
  const int button = 17;
  Rect text_area{1, 1, width() - button - 2, height() - 2};
  const Font f = EffectiveFont();
  if (item_index_ >= 0) {
    // The item is highlighted only when the box is focused and closed. OnItemColor may then
    // override both colours, except when the box is disabled.
    ItemColors c{f.color, color(), focused() && !dropped_};
    if (c.selected) {
      c.text = Color::Rgb(255, 255, 255);
      c.background = kSelectionColor;
    }
    if (OnItemColor && on) OnItemColor(*this, item_index_, c);
    Rect sel = text_area.Inset(1);
    // Fills only when the background differs from the box colour painted above.
    if (c.background != color()) canvas.FillRect(sel, c.background);
    CanvasSave save(canvas);
    canvas.ClipTo(sel);
    canvas.DrawString(f, items_[item_index_], {sel.x + 2, sel.y + (sel.height - LineHeight(f)) / 2}, c.text);
  }
  // The arrow of the drop-down button.
  const int cx = width() - button / 2 - 1, cy = height() / 2;
  // A downward triangle 9 pixels wide (cx - 4 to cx + 5), centred in the 17-pixel button at the
  // right edge.
  const Point arrow[] = {{cx - 4, cy - 2}, {cx + 5, cy - 2}, {cx, cy + 3}};
  canvas.FillPolygon(arrow, on ? Color::Rgb(96, 96, 96) : kDisabledTextColor);
}

}  // namespace brevlin::kit
