/*
 * Keeps a vertical scroll position between 0 and content minus page, and maps it to a thumb
 * rectangle in a track that the owner passes on each call. Presses and drags are turned back into
 * positions. Between MouseDown and MouseMove, only the grab offset inside the thumb is stored.
 */
#include "ui/kit/scroll_bar.h"

#include <algorithm>

namespace brevlin::kit {

void VScrollBar::SetRange(int content, int page) {
  content_ = std::max(0, content);
  page_ = std::max(0, page);
  // Re-clamping keeps the old position valid after the range shrinks: with position 60, a new
  // content of 30 and page of 40 gives max_position 0, so the position becomes 0.
  SetPosition(position_);
}

bool VScrollBar::SetPosition(int pos) {
  pos = std::clamp(pos, 0, max_position());
  if (pos == position_) return false;
  position_ = pos;
  return true;
}

Rect VScrollBar::Thumb(Rect track) const {
  if (!needed() || track.height <= 0) return {};
  // The thumb length is track times page over content, with a 12-pixel floor: track 200, page 40
  // and content 400 give 20. The long long product avoids int overflow.
  int len = std::max(12, static_cast<int>(static_cast<long long>(track.height) * page_ / content_));
  len = std::min(len, track.height);
  int room = track.height - len;
  // The thumb top is spread over the room left below it, so the largest position puts the thumb
  // flush with the track bottom.
  int y = max_position() ? static_cast<int>(static_cast<long long>(room) * position_ / max_position()) : 0;
  return {track.x + 2, track.y + y, track.width - 4, len};
}

void VScrollBar::Paint(Canvas& canvas, Rect track) const {
  if (!needed()) return;
  canvas.FillRect(track, Color::Rgb(240, 240, 240));
  canvas.FillRect(Thumb(track), dragging_ ? Color::Rgb(96, 96, 96) : Color::Rgb(166, 166, 166));
}

bool VScrollBar::MouseDown(Point p, Rect track) {
  if (!needed() || !track.Contains(p)) return false;
  Rect thumb = Thumb(track);
  if (thumb.Contains(p) || (p.y >= thumb.y && p.y < thumb.Bottom())) {
    dragging_ = true;
    drag_offset_ = p.y - thumb.y;
  } else {
    // A press above or below the thumb moves one page that way, clamped by SetPosition.
    SetPosition(position_ + (p.y < thumb.y ? -page_ : page_));
  }
  return true;
}

bool VScrollBar::MouseMove(Point p, Rect track) {
  if (!dragging_) return false;
  Rect thumb = Thumb(track);
  int room = track.height - thumb.height;
  if (room <= 0) return false;
  int y = std::clamp(p.y - drag_offset_ - track.y, 0, room);
  // Maps the thumb top back to a position: top at room maps to max_position.
  return SetPosition(static_cast<int>(static_cast<long long>(y) * max_position() / room));
}

}  // namespace brevlin::kit
