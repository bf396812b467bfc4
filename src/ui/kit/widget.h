// The base of every widget: geometry relative to the parent, the common properties the
// skin sets (Left, Top, Width, Height, Visible, Enabled, Tag, Caption, Font, Color, Hint),
// interaction states (hover, pressed, focus) and events as std::function members.
// Behaviour lives in virtual handlers, so a specialised class can run the base handling
// first and add its fixed action, as the skin's button classes do with Click().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/canvas.h"
#include "ui/kit/event.h"
#include "ui/kit/font.h"
#include "ui/kit/geometry.h"

namespace brevlin::kit {

class Window;
class EventLoop;

struct MouseEvent {
  Point pos;  // in the receiving widget's coordinates
  Point screen;
  MouseButton button = MouseButton::kNone;
  int clicks = 1;
  int wheel = 0;
  Modifiers mods;
};

struct KeyEvent {
  Key key = Key::kUnknown;
  Modifiers mods;
  bool handled = false;
};

// The look every widget starts with: the system's dialog font and face colours.
Font DefaultFont();
inline constexpr Color kFaceColor = Color::Rgb(240, 240, 240);
inline constexpr Color kWindowColor = Color::Rgb(255, 255, 255);
inline constexpr Color kBorderColor = Color::Rgb(122, 122, 122);
inline constexpr Color kHotBorderColor = Color::Rgb(0, 120, 215);
inline constexpr Color kSelectionColor = Color::Rgb(0, 120, 215);
inline constexpr Color kDisabledTextColor = Color::Rgb(160, 160, 160);

class Widget {
 public:
  Widget();
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // Properties.
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int left() const { return bounds_.x; }
  int top() const { return bounds_.y; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  Rect bounds() const { return bounds_; }
  Rect ClientRect() const { return {0, 0, bounds_.width, bounds_.height}; }
  void SetLeft(int v) { SetBounds({v, bounds_.y, bounds_.width, bounds_.height}); }
  void SetTop(int v) { SetBounds({bounds_.x, v, bounds_.width, bounds_.height}); }
  void SetWidth(int v) { SetBounds({bounds_.x, bounds_.y, v, bounds_.height}); }
  void SetHeight(int v) { SetBounds({bounds_.x, bounds_.y, bounds_.width, v}); }
  void SetBounds(Rect r);
  bool visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Enabled and every parent enabled: what decides whether input reaches the widget.
  bool IsEnabledInTree() const;
  // Visible up to the window (whether the window itself is shown does not count).
  bool IsVisibleInTree() const;
  std::int64_t tag() const { return tag_; }
  void SetTag(std::int64_t t) { tag_ = t; }
  const std::string& caption() const { return caption_; }
  void SetCaption(std::string text);
  const Font& font() const { return font_; }
  void SetFont(const Font& f);
  Color color() const { return color_; }
  void SetColor(Color c);
  // A transparent widget paints no background; what lies under it shows.
  bool transparent() const { return transparent_; }
  void SetTransparent(bool t);
  const std::string& hint() const { return hint_; }
  void SetHint(std::string h) { hint_ = std::move(h); }
  bool show_hint() const { return show_hint_; }
  void SetShowHint(bool s) { show_hint_ = s; }

  // States.
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  bool focused() const { return focused_; }
  virtual bool AcceptsFocus() const { return false; }
  void SetFocus();

  // Tree. Children are owned; the last child is drawn on top and hit first.
  Widget* parent() const { return parent_; }
  Window* window() const { return window_; }
  EventLoop* event_loop() const;
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    AddChild(std::move(child));
    return ref;
  }
  Widget& AddChild(std::unique_ptr<Widget> child);
  // Adds a child at `index` of the drawing order (0: under all the others).
  Widget& InsertChild(std::size_t index, std::unique_ptr<Widget> child);
  std::unique_ptr<Widget> RemoveChild(Widget* child);
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  Widget* FindByName(std::string_view name);
  // The deepest visible widget at a point in this widget's coordinates (this if no child).
  Widget* WidgetAt(Point local);

  Point ToWindow(Point local) const;
  Point FromWindow(Point p) const;
  Rect WindowRect() const;  // bounds in window coordinates (clipped by no parent)

  void Invalidate();
  void Invalidate(Rect local);

  // Events.
  std::function<void(Widget&)> OnClick;
  std::function<void(Widget&, const MouseEvent&)> OnMouseDown;
  std::function<void(Widget&, const MouseEvent&)> OnMouseUp;
  std::function<void(Widget&, const MouseEvent&)> OnMouseMove;
  std::function<void(Widget&)> OnMouseEnter;
  std::function<void(Widget&)> OnMouseLeave;
  std::function<void(Widget&, KeyEvent&)> OnKeyDown;

  // Behaviour. The base versions fire the matching events.
  virtual void Click();
  virtual void MouseDown(const MouseEvent& ev);
  virtual void MouseUp(const MouseEvent& ev);
  virtual void MouseMove(const MouseEvent& ev);
  // True when handled; otherwise the wheel goes to the parent.
  virtual bool MouseWheel(const MouseEvent& ev);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void KeyDown(KeyEvent& ev);
  virtual void TextInput(std::string_view text);
  virtual void TextEditing(std::string_view text, int cursor);
  virtual bool WantsTextInput() const { return false; }
  // Where the IME may put its window (widget coordinates), for widgets that take text.
  virtual std::optional<Rect> TextInputArea() const { return std::nullopt; }
  virtual bool HitTest(Point local) const;
  // Paints the widget itself, in its own coordinates, clipped to its client rectangle.
  virtual void Paint(Canvas& canvas);

 protected:
  virtual void BoundsChanged(Rect old_bounds);
  virtual void StateChanged() { Invalidate(); }
  virtual void FocusChanged(bool focused);
  virtual void AttachedToWindow() {}
  // The caption or the font changed.
  virtual void ContentChanged() {}
  void PaintBackground(Canvas& canvas);
  // Destroys the children first, while the derived parts they may call still exist.
  void DestroyChildren();
  // The font with the disabled colour when the widget is disabled.
  Font EffectiveFont() const;

 private:
  friend class Window;
  void SetWindow(Window* w);
  void SetHovered(bool h);
  void SetPressed(bool p);
  void SetFocused(bool f);

  std::string name_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::int64_t tag_ = 0;
  std::string caption_;
  Font font_;
  Color color_ = kFaceColor;
  bool transparent_ = false;
  std::string hint_;
  bool show_hint_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
  bool focused_ = false;
  Widget* parent_ = nullptr;
  Window* window_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;

 protected:
  bool is_window_ = false;
};

}  // namespace brevlin::kit
