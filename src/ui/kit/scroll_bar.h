// The vertical scroll bar that list box, tree view and page view paint at their right
// edge. Not a widget: the owner passes the track rectangle and forwards the mouse.
// Content, page and position share one unit (pixels or rows), chosen by the owner.
#pragma once

#include "ui/kit/canvas.h"

namespace brevlin::kit {

class VScrollBar {
 public:
  static constexpr int kWidth = 14;

  void SetRange(int content, int page);
  int content() const { return content_; }
  int page() const { return page_; }
  int position() const { return position_; }
  int max_position() const { return content_ > page_ ? content_ - page_ : 0; }
  bool needed() const { return content_ > page_; }
  // Clamps; true when the position changed.
  bool SetPosition(int pos);

  static Rect TrackFor(Rect client) { return {client.Right() - kWidth, client.y, kWidth, client.height}; }
  Rect Thumb(Rect track) const;
  void Paint(Canvas& canvas, Rect track) const;

  // A press on the track pages, on the thumb starts dragging. True when it was ours.
  bool MouseDown(Point p, Rect track);
  // While dragging: true when the position changed.
  bool MouseMove(Point p, Rect track);
  void MouseUp() { dragging_ = false; }
  bool dragging() const { return dragging_; }

 private:
  int content_ = 0;
  int page_ = 0;
  int position_ = 0;
  bool dragging_ = false;
  int drag_offset_ = 0;
};

}  // namespace brevlin::kit
