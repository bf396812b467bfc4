/*
 * Implements the widget base: a tree of owned children with parent links and one window pointer
 * shared by the whole subtree. Bounds are relative to the parent, and setters repaint by
 * invalidating rectangles converted to window coordinates. The default input handlers forward to
 * the On callbacks, and hit testing walks the children from last to first. Detaching goes through
 * SetWindow, which makes the old window forget each widget of the subtree.
 */
#include "ui/kit/widget.h"

#include <algorithm>

#include "ui/kit/window.h"

namespace brevlin::kit {

Font DefaultFont() {
  Font f;
  // Every widget starts with a 12-point default font.
  f.size = 12;
  return f;
}

Widget::Widget() : font_(DefaultFont()) {}

Widget::~Widget() {
  // The window forgets the widget, so it keeps no pointer to it after destruction.
  if (window_) window_->ForgetWidget(this);
}

void Widget::SetBounds(Rect r) {
  // Negative sizes become 0 before comparing, so a negative request matching the current empty
  // size changes nothing.
  r.width = std::max(0, r.width);
  r.height = std::max(0, r.height);
  if (r == bounds_) return;
  Rect old = bounds_;
  // Invalidating both before and after the change repaints the old area and the new one.
  Invalidate();
  bounds_ = r;
  Invalidate();
  // BoundsChanged runs after bounds_ holds the new rectangle, with the old one passed in.
  BoundsChanged(old);
}

void Widget::BoundsChanged(Rect) {}

void Widget::SetVisible(bool v) {
  // For a window, visibility belongs to its host window, so visible_ is left untouched.
  if (is_window_) {  // a window shows and hides its host window
    v ? static_cast<Window*>(this)->Show() : static_cast<Window*>(this)->Hide();
    return;
  }
  if (v == visible_) return;
  // When hiding, the invalidation happens while still visible, because Invalidate does nothing for
  // a hidden widget; when showing, it happens after the flag is set.
  if (!v) Invalidate();
  visible_ = v;
  if (v) Invalidate();
  if (window_) window_->WidgetStateChanged(this);
}

void Widget::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  if (window_ && !is_window_) window_->WidgetStateChanged(this);
  StateChanged();
}

bool Widget::IsEnabledInTree() const {
  // Disabled anywhere up the chain, the window included, means disabled.
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->enabled_) return false;
  }
  return true;
}

bool Widget::IsVisibleInTree() const {
  // The walk stops before the window, whose visible_ is not consulted.
  for (const Widget* w = this; w && !w->is_window_; w = w->parent_) {
    if (!w->visible_) return false;
  }
  return true;
}

void Widget::SetCaption(std::string text) {
  if (text == caption_) return;
  caption_ = std::move(text);
  Invalidate();
  ContentChanged();
}

void Widget::SetFont(const Font& f) {
  if (f == font_) return;
  font_ = f;
  Invalidate();
  ContentChanged();
}

void Widget::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  Invalidate();
}

void Widget::SetTransparent(bool t) {
  if (t == transparent_) return;
  transparent_ = t;
  Invalidate();
}

void Widget::SetFocus() {
  if (window_) window_->SetFocusTo(this);
}

EventLoop* Widget::event_loop() const { return window_ ? &window_->event_loop() : nullptr; }

Widget& Widget::AddChild(std::unique_ptr<Widget> child) { return InsertChild(children_.size(), std::move(child)); }

Widget& Widget::InsertChild(std::size_t index, std::unique_ptr<Widget> child) {
  Widget& ref = *child;
  child->parent_ = this;
  // An index past the end appends.
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                   std::move(child));
  // The child's subtree takes this widget's window before the child is invalidated, so the repaint
  // reaches that window.
  ref.SetWindow(window_);
  ref.Invalidate();
  return ref;
}

std::unique_ptr<Widget> Widget::RemoveChild(Widget* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Invalidated while still attached, so its old area gets repainted.
  child->Invalidate();
  std::unique_ptr<Widget> out = std::move(*it);
  children_.erase(it);
  out->SetWindow(nullptr);
  out->parent_ = nullptr;
  return out;
}

void Widget::SetWindow(Window* w) {
  // Moving to another window, or to none, first makes the old window forget this widget; each
  // child does the same through the recursion.
  if (window_ && window_ != w) window_->ForgetWidget(this);
  // AttachedToWindow fires only when going from no window to one, after the whole subtree has the
  // new window; moving straight between two windows does not fire it.
  bool attached = !window_ && w;
  window_ = w;
  for (auto& c : children_) c->SetWindow(w);
  if (attached) AttachedToWindow();
}

Widget* Widget::FindByName(std::string_view name) {
  // A pre-order, depth-first search that returns the first match.
  if (name_ == name) return this;
  for (auto& c : children_) {
    if (Widget* found = c->FindByName(name)) return found;
  }
  return nullptr;
}

Widget* Widget::WidgetAt(Point local) {
  // Children are tested from last to first, so the one added last wins where children overlap;
  // hidden children are skipped.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Widget* c = it->get();
    if (!c->visible_) continue;
    Point p = local - c->bounds_.Origin();
    // The child must also accept the point through HitTest; the search then continues inside it,
    // with the point in its coordinates.
    if (c->ClientRect().Contains(p) && c->HitTest(p)) return c->WidgetAt(p);
  }
  return this;
}

Point Widget::ToWindow(Point local) const {
  Point r = local;
  // Parent origins are summed up to the window, but the window's own origin is left out.
  for (const Widget* w = this; w && !w->is_window_; w = w->parent_) r = r + w->bounds_.Origin();
  return r;
}

Point Widget::FromWindow(Point p) const { return p - ToWindow({0, 0}); }

Rect Widget::WindowRect() const {
  Point o = ToWindow({0, 0});
  return {o.x, o.y, bounds_.width, bounds_.height};
}

void Widget::Invalidate() { Invalidate(ClientRect()); }

void Widget::Invalidate(Rect local) {
  // Only this widget's own visibility is checked, not its ancestors'.
  if (!window_ || !visible_) return;
  Point o = ToWindow({0, 0});
  window_->InvalidateRect(local.Offset(o.x, o.y));
}

void Widget::Click() {
  if (OnClick) OnClick(*this);
}

void Widget::MouseDown(const MouseEvent& ev) {
  if (OnMouseDown) OnMouseDown(*this, ev);
}

void Widget::MouseUp(const MouseEvent& ev) {
  if (OnMouseUp) OnMouseUp(*this, ev);
}

void Widget::MouseMove(const MouseEvent& ev) {
  if (OnMouseMove) OnMouseMove(*this, ev);
}

// By default the wheel is not handled.
bool Widget::MouseWheel(const MouseEvent&) { return false; }

void Widget::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(*this);
}

void Widget::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(*this);
}

void Widget::KeyDown(KeyEvent& ev) {
  if (OnKeyDown) OnKeyDown(*this, ev);
}

void Widget::TextInput(std::string_view) {}
void Widget::TextEditing(std::string_view, int) {}

bool Widget::HitTest(Point local) const { return ClientRect().Contains(local); }

void Widget::Paint(Canvas& canvas) { PaintBackground(canvas); }

void Widget::PaintBackground(Canvas& canvas) {
  if (!transparent_) canvas.FillRect(ClientRect(), color_);
}

Font Widget::EffectiveFont() const {
  Font f = font_;
  // The text turns to the disabled colour when this widget or any ancestor is disabled.
  if (!IsEnabledInTree()) f.color = kDisabledTextColor;
  return f;
}

void Widget::DestroyChildren() {
  // Children are detached from the window before they are destroyed.
  for (auto& c : children_) c->SetWindow(nullptr);
  children_.clear();
}

void Widget::FocusChanged(bool) {}

void Widget::SetHovered(bool h) {
  if (h == hovered_) return;
  hovered_ = h;
  StateChanged();
}

void Widget::SetPressed(bool p) {
  if (p == pressed_) return;
  pressed_ = p;
  StateChanged();
}

void Widget::SetFocused(bool f) {
  if (f == focused_) return;
  focused_ = f;
  // FocusChanged runs before StateChanged, so subclasses see the new focus in both.
  FocusChanged(f);
  StateChanged();
}

}  // namespace brevlin::kit
