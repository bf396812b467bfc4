/*
 * Paints a push button by its state and, in a modal window, closes that window with the button's
 * modal result after the base click.
 */
#include "ui/kit/button.h"

#include "ui/kit/window.h"

namespace brevlin::kit {

Button::Button() : modal_result_(ModalResult::kNone) { SetBounds({0, 0, 75, 25}); }

void Button::Click() {
  ButtonBase::Click();
  // The base click runs first, so click handlers finish before the close; no result, no window or
  // a modeless window skips it.
  if (modal_result_ != ModalResult::kNone && window() && window()->modal()) window()->Close(modal_result_);
}

void Button::Paint(Canvas& canvas) {
  Color face = Color::Rgb(225, 225, 225), border = Color::Rgb(173, 173, 173);
  if (!IsEnabledInTree()) {
    face = Color::Rgb(204, 204, 204);
    border = Color::Rgb(191, 191, 191);
  } else if (pressed() && hovered()) {
    // The pressed look shows only while still hovered, so dragging off the button shows it raised.
    face = Color::Rgb(204, 228, 247);
    border = Color::Rgb(0, 84, 153);
  } else if (hovered() || focused()) {
    face = hovered() ? Color::Rgb(229, 241, 251) : face;
    border = kHotBorderColor;
  }
  canvas.FillRect(ClientRect(), face);
  canvas.FrameRect(ClientRect(), border, focused() ? 2 : 1);
  TextBoxOptions opt;
  opt.align = HAlign::kCenter;
  opt.valign = VAlign::kCenter;
  Rect text = ClientRect().Inset(3);
  if (pressed() && hovered()) text = text.Offset(1, 1);
  canvas.DrawTextBox(EffectiveFont(), caption(), text, opt);
}

}  // namespace brevlin::kit
