/*
 * A left release over the pressed widget, checked before Widget::MouseUp runs, or an unhandled
 * space on a focusable widget calls Click.
 */
#include "ui/kit/button_base.h"

namespace brevlin::kit {

void ButtonBase::MouseUp(const MouseEvent& ev) {
  const bool click = ev.button == MouseButton::kLeft && pressed() && HitTest(ev.pos);
  Widget::MouseUp(ev);
  if (click) Click();
}

void ButtonBase::KeyDown(KeyEvent& ev) {
  Widget::KeyDown(ev);
  if (!ev.handled && ev.key == Key::kSpace && AcceptsFocus()) {
    ev.handled = true;
    Click();
  }
}

}  // namespace brevlin::kit
