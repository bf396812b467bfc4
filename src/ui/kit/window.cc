/*
 * Runs a top-level window over its host window. Events from the loop enter through HandleEvent,
 * which sends mouse input to HandleMouse and keys to HandleKey; these find target widgets by
 * hit-testing the tree and the popup layer, and track hover, capture and focus as raw pointers.
 * Changes only grow a dirty rectangle through InvalidateRect, and PaintIfDirty later paints the
 * tree, popup and tooltip into the frame image and presents just that rectangle. Widgets report
 * removal or loss of input through ForgetWidget and WidgetStateChanged so the window can clear
 * those pointers. One timer serves the tooltip, first as the pause before showing, then as the
 * time until hiding.
 */
#include "ui/kit/window.h"

#include <algorithm>

#include "ui/kit/text.h"

namespace brevlin::kit {

namespace {

constexpr int kTooltipMaxWidth = 300;
constexpr int kTooltipPadding = 4;
constexpr Color kTooltipBack = Color::Rgb(255, 255, 225);
constexpr Color kTooltipBorder = Color::Rgb(118, 118, 118);

// Walks up the parents from w; true when ancestor is w itself or any widget above it, false for a
// null w.
bool IsAncestorOrSelf(const Widget* ancestor, const Widget* w) {
  for (; w; w = w->parent()) {
    if (w == ancestor) return true;
  }
  return false;
}

// Depth-first in child order, so Tab order follows drawing order; a hidden or disabled widget is
// skipped with its whole subtree, while one that does not accept focus still has its children
// searched.
void CollectFocusable(Widget& w, std::vector<Widget*>& out) {
  for (const auto& c : w.children()) {
    if (!c->visible() || !c->enabled()) continue;
    if (c->AcceptsFocus()) out.push_back(c.get());
    CollectFocusable(*c, out);
  }
}

}  // namespace

Window::Window(EventLoop& loop, const WindowSpec& spec)
    : loop_(loop), host_(loop.host().NewWindow(spec)), title_(spec.title), hint_timer_(loop) {
  is_window_ = true;
  // Starts hidden: Show() does nothing unless visible_ is false.
  Widget::visible_ = false;
  top_most_ = spec.top_most;
  bounds_ = host_->Bounds();
  frame_ = Image(bounds_.width, bounds_.height);
  window_ = this;
  loop_.AddWindow(this);
}

// The timer is stopped first so its callback cannot run on a half-destroyed window; children go
// next, while the Window members they may call still exist, and the loop is left last.
Window::~Window() {
  hint_timer_.Stop();
  DestroyChildren();
  loop_.RemoveWindow(this);
  window_ = nullptr;
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  host_->SetTitle(title);
}

// Does nothing when already visible; the whole client area is marked dirty so the first present
// covers every pixel.
void Window::Show() {
  if (visible()) return;
  Widget::visible_ = true;
  InvalidateRect(ClientRect());
  // A keyed window is cut before it first appears, so that it never shows as a rectangle.
  if (key_) PaintIfDirty();
  host_->SetVisible(true);
  if (OnShow) OnShow(*this);
}

// Drops all transient input state (popup, tooltip, capture, move drag, hover) so nothing stays
// pressed or hovered while hidden; host capture is released only if one of them held it.
void Window::Hide() {
  if (!visible()) return;
  Widget::visible_ = false;
  ClosePopup();
  HideTooltip();
  if (capture_ || dragging_) host_->SetMouseCapture(false);
  if (capture_) capture_->SetPressed(false);
  capture_ = nullptr;
  dragging_ = false;
  if (hover_) hover_->SetHovered(false);
  hover_ = nullptr;
  host_->SetVisible(false);
  if (OnHide) OnHide(*this);
}

void Window::Minimize() { host_->Minimize(); }

void Window::BringToFront() { host_->Raise(); }

void Window::SetTopMost(bool t) {
  top_most_ = t;
  host_->SetTopMost(t);
}

// Both in screen coordinates; e.g. other at left 100 and width 400 with this width 200 gives left
// 100 + (400 - 200) / 2 = 200.
void Window::CenterOver(const Window& other) {
  SetBounds(
      {other.left() + (other.width() - width()) / 2, other.top() + (other.height() - height()) / 2, width(), height()});
}

// A nested call while already modal returns kNone at once. The inner loop runs until Close sets a
// result or anything hides the window; hiding without a result yields kCancel.
ModalResult Window::ShowModal() {
  if (modal_) return ModalResult::kNone;
  modal_ = true;
  modal_result_ = ModalResult::kNone;
  Show();
  BringToFront();
  loop_.PushModal(this);
  loop_.RunUntil([this] { return modal_result_ != ModalResult::kNone || !visible(); });
  loop_.PopModal(this);
  modal_ = false;
  if (visible()) Hide();
  return modal_result_ == ModalResult::kNone ? ModalResult::kCancel : modal_result_;
}

void Window::Close(ModalResult result) {
  // Set before Hide so the modal loop's condition sees it on its next check.
  modal_result_ = result;
  Hide();
}

// Takes over from any captured widget, which loses its pressed state and gets no MouseUp;
// HandleMouse then moves the window until a mouse-up.
void Window::BeginMoveDrag(const MouseEvent& ev) {
  if (capture_) capture_->SetPressed(false);
  capture_ = nullptr;
  dragging_ = true;
  drag_start_screen_ = ev.screen;
  drag_start_origin_ = {left(), top()};
  host_->SetMouseCapture(true);
}

// Null clears focus. A widget that does not accept focus, or is disabled or hidden up its tree, is
// refused and the old focus stays. The old widget loses focus before the new one gains it.
void Window::SetFocusTo(Widget* w) {
  if (w == focus_) return;
  if (w && (!w->AcceptsFocus() || !w->IsEnabledInTree() || !w->IsVisibleInTree())) return;
  Widget* old = focus_;
  focus_ = w;
  if (old) old->SetFocused(false);
  if (w) w->SetFocused(true);
  UpdateTextInput();
}

void Window::UpdateTextInput() {
  if (focus_ && focus_->WantsTextInput()) {
    // E.g. an area {2,3,10,16} in a widget whose origin lies at window (50,40) is sent as
    // {52,43,10,16}.
    Rect area = focus_->TextInputArea().value_or(focus_->ClientRect());
    Point o = focus_->ToWindow({0, 0});
    host_->SetTextInput(area.Offset(o.x, o.y));
  } else {
    host_->SetTextInput(std::nullopt);
  }
}

// The popup is not made a child and is not owned: it only gets window_, so its bounds act as
// window coordinates and PaintTree draws it at area after the tree. A popup already open is closed
// first, running its dismiss callback.
void Window::OpenPopup(Widget* popup, Rect area, std::function<void()> on_dismiss) {
  ClosePopup();
  popup_ = popup;
  popup_area_ = area;
  popup_dismiss_ = std::move(on_dismiss);
  popup->window_ = this;
  popup->SetBounds(area);
  InvalidateRect(area);
}

// Hover and capture inside the popup are cleared without calling their leave or release handlers.
void Window::ClosePopup() {
  if (!popup_) return;
  Widget* p = popup_;
  InvalidateRect(popup_area_);
  if (hover_ && IsAncestorOrSelf(p, hover_)) hover_ = nullptr;
  if (capture_ && IsAncestorOrSelf(p, capture_)) capture_ = nullptr;
  popup_ = nullptr;
  p->window_ = nullptr;
  // Moved out before the call, so the callback may open a new popup without replacing the function
  // that is running.
  auto dismiss = std::move(popup_dismiss_);
  popup_dismiss_ = nullptr;
  if (dismiss) dismiss();
}

// dirty_ is a single bounding rectangle, so two small areas far apart repaint everything between
// them.
void Window::InvalidateRect(Rect r) {
  r = r.Intersect(ClientRect());
  if (!r.Empty()) dirty_ = dirty_.Union(r);
}

// A size change since the last paint reallocates the frame and repaints all of it.
void Window::PaintIfDirty() {
  if (!visible() || dirty_.Empty()) return;
  if (frame_.width() != width() || frame_.height() != height()) {
    frame_ = Image(width(), height());
    dirty_ = ClientRect();
  }
  Rect dirty = dirty_;
  // Cleared before painting, so invalidations made by Paint handlers are kept for the next pass.
  dirty_ = {};
  Canvas canvas(frame_);
  canvas.ClipTo(dirty);
  PaintTree(canvas, *this);
  if (popup_) PaintTree(canvas, *popup_);
  if (!tooltip_text_.empty()) PaintTooltip(canvas);
  host_->Present(frame_, dirty);
  ++frames_presented_;
  // Most repaints (a hover, a caret) leave the key colour where it was: the host hears
  // of the shape only when it changed.
  if (key_ && shape_.Rescan(frame_, *key_, dirty)) host_->SetShape(&shape_);
}

// Compared as a premultiplied pixel, the form it takes in the frame; setting the same key again
// does nothing, and clearing it tells the host to drop the shape.
void Window::SetKeyColor(std::optional<Color> key) {
  std::optional<Pixel> pixel;
  if (key) pixel = Premultiply(*key);
  if (pixel == key_) return;
  key_ = pixel;
  shape_ = {};
  if (!key_) {
    host_->SetShape(nullptr);
    return;
  }
  // The shape is read from a painted frame; the next paint reads all of it.
  InvalidateRect(ClientRect());
}

// Fills the whole clip, so each repaint starts from the colour, or from transparent pixels when
// transparent() is set.
void Window::Paint(Canvas& canvas) { canvas.Clear(transparent() ? Color::Transparent() : color()); }

// Recursive: each child is translated to its origin and clipped to its own rectangle within the
// parent's clip, and a subtree with an empty clip is skipped. The root is not translated, its
// left/top being screen coordinates; CanvasSave restores transform and clip on return.
void Window::PaintTree(Canvas& canvas, Widget& w) {
  if (!w.visible_) return;
  CanvasSave save(canvas);
  if (&w != this) {
    canvas.Translate(w.left(), w.top());
    canvas.ClipTo(w.ClientRect());
    if (canvas.clip().Empty()) return;
  }
  w.Paint(canvas);
  for (auto& c : w.children_) PaintTree(canvas, *c);
}

namespace {

Font TooltipFont() {
  Font f = DefaultFont();
  f.color = Color::Rgb(0, 0, 0);
  return f;
}

// Shared by painting and invalidation so both cover the same rectangle. The wrap width is the
// client width less padding and border, capped at kTooltipMaxWidth and never below 40; e.g. a
// 200-wide client gives 200 - 8 - 2 = 190.
Rect TooltipRect(const std::string& text, Point at, Rect client) {
  Font f = TooltipFont();
  const int max_width = std::max(40, std::min(kTooltipMaxWidth, client.width - 2 * kTooltipPadding - 2));
  auto lines = WrapText(f, text, max_width);
  int w = 0;
  for (auto& l : lines) w = std::max(w, l.width);
  Rect r{at.x, at.y, w + 2 * kTooltipPadding, LineHeight(f) * static_cast<int>(lines.size()) + 2 * kTooltipPadding};
  // Keep it inside the window: the kit draws it, so it cannot leave the frame.
  if (r.Right() > client.Right()) r.x = std::max(0, client.Right() - r.width);
  // ShowTooltip puts at.y 20 below the pointer, so this flip leaves the bottom edge 4 pixels above
  // the pointer, clamped at the window top.
  if (r.Bottom() > client.Bottom()) r.y = std::max(0, at.y - r.height - 24);
  return r;
}

}  // namespace

void Window::PaintTooltip(Canvas& canvas) {
  Rect r = TooltipRect(tooltip_text_, tooltip_at_, ClientRect());
  canvas.FillRect(r, kTooltipBack);
  canvas.FrameRect(r, kTooltipBorder);
  TextBoxOptions opt;
  opt.wrap = true;
  canvas.DrawTextBox(TooltipFont(), tooltip_text_, r.Inset(kTooltipPadding), opt);
}

// Searches from the hovered widget up to, but not including, the window: the nearest non-empty
// hint wins, and any widget on the way with show_hint off suppresses the tooltip.
void Window::ShowTooltip() {
  if (!hover_) return;
  std::string text;
  for (Widget* w = hover_; w && w != this; w = w->parent()) {
    if (!w->show_hint()) return;
    if (!w->hint().empty()) {
      text = w->hint();
      break;
    }
  }
  if (text.empty()) return;
  tooltip_text_ = text;
  tooltip_at_ = last_mouse_ + Point{0, 20};
  InvalidateRect(TooltipRect(tooltip_text_, tooltip_at_, ClientRect()));
  // Replacing OnTimer switches the single timer from its show role to its hide role.
  hint_timer_.OnTimer = [this] { HideTooltip(); };
  hint_timer_.Start(hint_hide_ms, false);
}

// Stopping the timer also cancels a pending show.
void Window::HideTooltip() {
  hint_timer_.Stop();
  if (tooltip_text_.empty()) return;
  InvalidateRect(TooltipRect(tooltip_text_, tooltip_at_, ClientRect()));
  tooltip_text_.clear();
}

// hover_ is updated before the old widget's MouseLeave runs; every change hides the tooltip and
// restarts the pause.
void Window::UpdateHover(Widget* target, Point) {
  if (target == hover_) return;
  Widget* old = hover_;
  hover_ = target;
  if (old) {
    old->SetHovered(false);
    old->MouseLeave();
  }
  HideTooltip();
  if (target) {
    target->SetHovered(true);
    target->MouseEnter();
    hint_timer_.OnTimer = [this] { ShowTooltip(); };
    hint_timer_.Start(hint_pause_ms, false);
  }
}

// Inside its area the popup wins, with the point shifted; e.g. p (120,80) and area origin (100,60)
// ask the popup for (20,20).
Widget* Window::HitTarget(Point p) {
  if (popup_ && popup_area_.Contains(p)) return popup_->WidgetAt(p - popup_area_.Origin());
  return WidgetAt(p);
}

MouseEvent Window::LocalEvent(const Event& ev, Widget* target) const {
  MouseEvent m;
  m.pos = target->FromWindow({ev.x, ev.y});
  m.screen = {ev.screen_x, ev.screen_y};
  m.button = ev.button;
  m.clicks = ev.clicks;
  m.wheel = ev.wheel;
  m.mods = ev.mods;
  return m;
}

void Window::HandleMouse(const Event& ev) {
  const Point p{ev.x, ev.y};
  last_mouse_ = p;
  // During a move drag no mouse event reaches a widget.
  if (dragging_) {
    if (ev.type == EventType::kMouseMove || ev.type == EventType::kMouseUp) {
      // Uses screen coordinates because window coordinates move with the window; e.g. origin
      // (300,200) and press at screen (350,210), pointer at (360,230) gives (310,220).
      Point to = drag_start_origin_ + Point{ev.screen_x, ev.screen_y} - drag_start_screen_;
      if (to.x != left() || to.y != top()) {
        SetBounds({to.x, to.y, width(), height()});
        if (OnMoved) OnMoved(*this);
      }
    }
    if (ev.type == EventType::kMouseUp) {
      dragging_ = false;
      host_->SetMouseCapture(false);
    }
    return;
  }
  switch (ev.type) {
    case EventType::kMouseMove: {
      Widget* hit = HitTarget(p);
      // While a widget holds capture, only it can become hovered, and only while the pointer is
      // over it; it still gets every move.
      UpdateHover(capture_ ? (hit == capture_ ? capture_ : nullptr) : hit, p);
      Widget* target = capture_ ? capture_ : hit;
      if (target && target->IsEnabledInTree()) target->MouseMove(LocalEvent(ev, target));
      break;
    }
    case EventType::kMouseLeave:
      // With capture, leaving the window keeps the pressed widget hovered until release.
      if (!capture_) UpdateHover(nullptr, p);
      break;
    case EventType::kMouseDown: {
      HideTooltip();
      if (popup_ && !popup_area_.Contains(p)) {
        ClosePopup();  // the press that closes a popup does nothing else
        return;
      }
      Widget* target = HitTarget(p);
      if (!target || !target->IsEnabledInTree()) return;
      if (target->AcceptsFocus()) SetFocusTo(target);
      // Any button takes capture and focus; only the left button sets pressed.
      capture_ = target;
      host_->SetMouseCapture(true);
      if (ev.button == MouseButton::kLeft) target->SetPressed(true);
      target->MouseDown(LocalEvent(ev, target));
      break;
    }
    case EventType::kMouseUp: {
      // The widget that took the press gets the release wherever the pointer is.
      Widget* target = capture_ ? capture_ : HitTarget(p);
      if (capture_) host_->SetMouseCapture(false);
      if (!target) return;
      if (target->IsEnabledInTree()) {
        // `target` may be destroyed by its handler; ForgetWidget clears capture_ then.
        capture_ = target;
        target->MouseUp(LocalEvent(ev, target));
      }
      // Skipped when the handler cleared capture_, through ForgetWidget or BeginMoveDrag, so a
      // destroyed widget is not touched.
      if (capture_ == target && ev.button == MouseButton::kLeft) target->SetPressed(false);
      capture_ = nullptr;
      // Hover was frozen during capture and now catches up with what lies under the pointer.
      if (Widget* hit = HitTarget(p); hit != hover_) UpdateHover(hit, p);
      break;
    }
    case EventType::kMouseWheel: {
      // Bubbles through parents until an enabled widget handles it; disabled ones are passed over,
      // and inside the popup it stops at the popup itself.
      for (Widget* w = HitTarget(p); w; w = (w == popup_ ? nullptr : w->parent())) {
        if (w->IsEnabledInTree() && w->MouseWheel(LocalEvent(ev, w))) break;
      }
      break;
    }
    default:
      break;
  }
}

// Rebuilt each call, so it follows the current tree. With no focused widget in the order, forward
// picks the first and backward the last; otherwise it wraps, e.g. 3 widgets and focus at 2 gives
// (2 + 1) % 3 = 0 forward. Null when nothing can take focus.
Widget* Window::FocusStep(bool forward) {
  std::vector<Widget*> order;
  CollectFocusable(*this, order);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), focus_);
  if (it == order.end()) return forward ? order.front() : order.back();
  std::size_t i = static_cast<std::size_t>(it - order.begin());
  return order[(i + (forward ? 1 : order.size() - 1)) % order.size()];
}

void Window::HandleKey(const Event& ev) {
  // Text and IME composition go only to a focused, enabled widget that wants text; key-up reaches
  // this method but does nothing.
  if (ev.type == EventType::kTextInput) {
    if (focus_ && focus_->WantsTextInput() && focus_->IsEnabledInTree()) focus_->TextInput(ev.text);
    return;
  }
  if (ev.type == EventType::kTextEditing) {
    if (focus_ && focus_->WantsTextInput() && focus_->IsEnabledInTree()) focus_->TextEditing(ev.text, ev.cursor);
    return;
  }
  if (ev.type != EventType::kKeyDown) return;
  HideTooltip();
  KeyEvent ke{ev.key, ev.mods, false};
  if (focus_ && focus_->IsEnabledInTree()) focus_->KeyDown(ke);
  // The focused widget sees each key first; setting handled skips Tab, Enter and Escape.
  if (ke.handled) return;
  auto press = [](Widget* w) {
    if (w && w->IsEnabledInTree() && w->IsVisibleInTree()) {
      w->Click();
      return true;
    }
    return false;
  };
  switch (ev.key) {
    case Key::kTab:
      SetFocusTo(FocusStep(!ev.mods.shift));
      break;
    case Key::kEnter:
      press(default_button_);
      break;
    case Key::kEscape:
      if (popup_) {
        ClosePopup();
      } else if (!press(cancel_button_) && modal_) {
        Close(ModalResult::kCancel);
      }
      break;
    default:
      break;
  }
}

void Window::HandleEvent(const Event& ev) {
  switch (ev.type) {
    case EventType::kMouseMove:
    case EventType::kMouseDown:
    case EventType::kMouseUp:
    case EventType::kMouseWheel:
    case EventType::kMouseLeave:
      // Input is dropped while hidden.
      if (visible()) HandleMouse(ev);
      break;
    case EventType::kKeyDown:
    case EventType::kKeyUp:
    case EventType::kTextInput:
    case EventType::kTextEditing:
      if (visible()) HandleKey(ev);
      break;
    case EventType::kWindowClose:
      // With a handler set, the window stays open unless the handler closes it.
      if (OnCloseRequest) {
        OnCloseRequest(*this);
      } else {
        Close(ModalResult::kClose);
      }
      break;
    case EventType::kWindowExposed:
    case EventType::kWindowRestored:
      InvalidateRect(ClientRect());
      break;
    case EventType::kWindowMoved:
      // The host moved the window itself; bounds_ is set directly, not through SetBounds, so the
      // position is not sent back to the host.
      if (ev.x != left() || ev.y != top()) {
        bounds_.x = ev.x;
        bounds_.y = ev.y;
        if (OnMoved) OnMoved(*this);
      }
      break;
    case EventType::kWindowFocusLost:
      HideTooltip();
      if (dragging_ || capture_) host_->SetMouseCapture(false);
      dragging_ = false;
      if (capture_) capture_->SetPressed(false);
      capture_ = nullptr;
      break;
    case EventType::kWindowFocusGained:
      if (OnActivate) OnActivate(*this);
      break;
    default:
      break;
  }
}

// Every change goes to the host; only a size change repaints, since a move leaves the client
// contents as they were.
void Window::BoundsChanged(Rect old) {
  host_->SetBounds(bounds());
  if (old.width != width() || old.height != height()) InvalidateRect(ClientRect());
}

// Clears each pointer to w or anything below it without calling handlers; a popup inside w loses
// its dismiss callback uncalled.
void Window::ForgetWidget(Widget* w) {
  auto clear = [w](Widget*& p) {
    if (p && IsAncestorOrSelf(w, p)) p = nullptr;
  };
  clear(focus_);
  clear(hover_);
  clear(capture_);
  clear(default_button_);
  clear(cancel_button_);
  if (popup_ && IsAncestorOrSelf(w, popup_)) {
    popup_ = nullptr;
    popup_dismiss_ = nullptr;
  }
}

// Acts only when w has become hidden or disabled: focus, hover and capture in its subtree are
// released with their flags cleared, hover without MouseLeave.
void Window::WidgetStateChanged(Widget* w) {
  if (w->visible() && w->enabled()) return;
  if (focus_ && IsAncestorOrSelf(w, focus_)) SetFocusTo(nullptr);
  if (hover_ && IsAncestorOrSelf(w, hover_)) {
    hover_->SetHovered(false);
    hover_ = nullptr;
    HideTooltip();
  }
  if (capture_ && IsAncestorOrSelf(w, capture_)) {
    capture_->SetPressed(false);
    capture_ = nullptr;
    host_->SetMouseCapture(false);
  }
}

}  // namespace brevlin::kit
