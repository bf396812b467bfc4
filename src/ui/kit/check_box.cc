/*
 * Keeps a checked flag on top of ButtonBase and paints the box. SetChecked repaints and fires
 * OnChange only when the flag really changes, and Click toggles through it before passing the
 * click on. Paint draws the 13-pixel box centred vertically, a tick when checked, the caption to
 * its right and a faint focus frame around the caption.
 */
#include "ui/kit/check_box.h"

#include "ui/kit/text.h"

namespace brevlin::kit {

CheckBox::CheckBox() {
  SetTransparent(true);
  SetBounds({0, 0, 120, 17});
}

void CheckBox::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  Invalidate();
  if (OnChange) OnChange(*this);
}

void CheckBox::Click() {
  SetChecked(!checked_);
  ButtonBase::Click();
}

void CheckBox::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  const int box = 13;
  // With the default height of 17, the box top is (17 - 13) / 2 = 2.
  Rect r{0, (height() - box) / 2, box, box};
  const bool on = IsEnabledInTree();
  Color back = !on ? Color::Rgb(230, 230, 230) : (pressed() && hovered()) ? Color::Rgb(204, 228, 247) : kWindowColor;
  Color border = !on ? Color::Rgb(188, 188, 188) : (hovered() || focused()) ? kHotBorderColor : Color::Rgb(51, 51, 51);
  canvas.FillRect(r, back);
  canvas.FrameRect(r, border);
  if (checked_) {
    Color mark = on ? Color::Rgb(33, 33, 33) : kDisabledTextColor;
    // A tick drawn two pixels thick.
    for (int d = 0; d < 2; ++d) {
      // Each pass draws the two strokes of the tick one pixel lower, so the two passes give it a
      // thickness of 2.
      canvas.DrawLine({r.x + 3, r.y + 6 + d}, {r.x + 5, r.y + 8 + d}, mark);
      canvas.DrawLine({r.x + 5, r.y + 8 + d}, {r.x + 9, r.y + 4 + d}, mark);
    }
  }
  Font f = EffectiveFont();
  canvas.DrawString(f, caption(), {box + 4, (height() - LineHeight(f)) / 2}, f.color);
  if (focused()) canvas.FrameRect({box + 2, 0, width() - box - 2, height()}, Color::Rgb(0, 0, 0).WithAlpha(90));
}

}  // namespace brevlin::kit
