// A top-level window: the root of a widget tree, bound to one host window. It paints the
// tree into its frame when something changed, routes mouse and keys to the widgets
// (hover, press, capture, focus), shows hints as tooltips, carries one popup layer (the
// combo box's list), and can run modally. Its left/top are screen coordinates; its
// children are placed in client coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/event_loop.h"
#include "ui/kit/host.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

enum class ModalResult { kNone, kOk, kCancel, kYes, kNo, kClose };

class Window : public Widget {
 public:
  Window(EventLoop& loop, const WindowSpec& spec);
  ~Window() override;

  EventLoop& event_loop() const { return loop_; }
  HostWindow& host_window() const { return *host_; }

  void SetTitle(const std::string& title);
  const std::string& title() const { return title_; }
  // Shows or hides the host window (Visible of the form).
  void Show();
  void Hide();
  bool showing() const { return visible(); }
  void Minimize();
  void BringToFront();
  void SetTopMost(bool top_most);
  bool top_most() const { return top_most_; }
  void CenterOver(const Window& other);

  // Shows the window and runs the loop until Close(); the other windows get no input
  // meanwhile. Returns the result given to Close(), kCancel when the loop ended.
  ModalResult ShowModal();
  bool modal() const { return modal_; }
  // Hides the window; ends ShowModal with `result`.
  void Close(ModalResult result = ModalResult::kCancel);
  ModalResult modal_result() const { return modal_result_; }

  // Moves the window with the mouse until the button that `ev` pressed is released.
  void BeginMoveDrag(const MouseEvent& ev);
  bool move_dragging() const { return dragging_; }

  Widget* focus() const { return focus_; }
  void SetFocusTo(Widget* w);
  // Tells the host where the focused widget takes text (the IME window follows the caret).
  void UpdateTextInput();
  Widget* hover() const { return hover_; }
  // Enter and Escape press these buttons.
  void SetDefaultButton(Widget* w) { default_button_ = w; }
  void SetCancelButton(Widget* w) { cancel_button_ = w; }

  // The popup layer: `popup` is drawn over everything at `area` (window coordinates)
  // and takes the mouse there; a press elsewhere closes it and calls `on_dismiss`.
  void OpenPopup(Widget* popup, Rect area, std::function<void()> on_dismiss);
  void ClosePopup();
  Widget* popup() const { return popup_; }

  // Tooltips.
  std::uint32_t hint_pause_ms = 500;
  std::uint32_t hint_hide_ms = 5000;
  const std::string& tooltip_text() const { return tooltip_text_; }
  bool tooltip_showing() const { return !tooltip_text_.empty(); }

  // Events.
  std::function<void(Window&)> OnShow;
  std::function<void(Window&)> OnHide;
  std::function<void(Window&)> OnMoved;
  // The user asked to close (title bar, Alt+F4). Default: Close(kClose).
  std::function<void(Window&)> OnCloseRequest;
  std::function<void(Window&)> OnActivate;

  // Painting.
  void InvalidateRect(Rect window_rect);
  Rect dirty_rect() const { return dirty_; }
  void PaintIfDirty();
  const Image& frame() const { return frame_; }
  // Pixels of the painted frame in `key` become holes in the window: the windows behind
  // show there and take the mouse. Empty: the window is a rectangle.
  void SetKeyColor(std::optional<Color> key);
  // The solid part of the last painted frame while a key colour is set.
  const WindowShape& shape() const { return shape_; }
  std::uint64_t frames_presented() const { return frames_presented_; }

  void HandleEvent(const Event& ev);
  void Paint(Canvas& canvas) override;

  // Widgets tell the window when they go away or stop taking input.
  void ForgetWidget(Widget* w);
  void WidgetStateChanged(Widget* w);

 protected:
  void BoundsChanged(Rect old_bounds) override;

 private:
  void PaintTree(Canvas& canvas, Widget& w);
  void PaintTooltip(Canvas& canvas);
  void HandleMouse(const Event& ev);
  void HandleKey(const Event& ev);
  void UpdateHover(Widget* target, Point window_pos);
  void HideTooltip();
  void ShowTooltip();
  Widget* FocusStep(bool forward);
  MouseEvent LocalEvent(const Event& ev, Widget* target) const;
  Widget* HitTarget(Point window_pos);

  EventLoop& loop_;
  std::unique_ptr<HostWindow> host_;
  std::string title_;
  bool top_most_ = false;
  bool modal_ = false;
  ModalResult modal_result_ = ModalResult::kNone;

  Image frame_;
  Rect dirty_;
  std::uint64_t frames_presented_ = 0;
  std::optional<Pixel> key_;
  WindowShape shape_;

  Widget* focus_ = nullptr;
  Widget* hover_ = nullptr;
  Widget* capture_ = nullptr;
  Widget* default_button_ = nullptr;
  Widget* cancel_button_ = nullptr;
  Widget* popup_ = nullptr;
  Rect popup_area_;
  std::function<void()> popup_dismiss_;

  bool dragging_ = false;
  Point drag_start_screen_;
  Point drag_start_origin_;

  Timer hint_timer_;
  std::string tooltip_text_;
  Point tooltip_at_;
  Point last_mouse_;
};

}  // namespace brevlin::kit
