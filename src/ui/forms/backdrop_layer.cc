/*
 * Composes the skin's tagged image controls into one picture and shows it as a widget inside the
 * main window. ComposeBackdrop fills a clear image of the given size; SetPicture hands that image
 * to the layer and repaints, after which only its opaque pixels take the mouse, and a press on
 * them drags the window.
 */
#include "ui/forms/backdrop_layer.h"

#include <utility>

#include "ui/kit/canvas.h"
#include "ui/kit/window.h"
#include "ui/skin/skin_controls.h"

namespace brevlin::forms {

BackdropLayer::BackdropLayer() {
  SetName("SplashForm_Login_Kaplo");
  SetTransparent(true);
}

void BackdropLayer::SetPicture(kit::Image picture) {
  picture_ = std::move(picture);
  Invalidate();
}

bool BackdropLayer::HitTest(kit::Point local) const {
  if (local.x < 0 || local.y < 0 || local.x >= picture_.width() || local.y >= picture_.height()) return false;
  // The top byte is alpha: zero there means no image covers the pixel, so the press falls through
  // to the control below.
  return (picture_.at(local.x, local.y) >> 24) != 0;  // premultiplied ARGB
}

void BackdropLayer::MouseDown(const kit::MouseEvent& ev) {
  Widget::MouseDown(ev);
  // Whatever button was pressed.
  if (window()) window()->BeginMoveDrag(ev);
}

void BackdropLayer::Paint(kit::Canvas& canvas) {
  if (!picture_.empty()) canvas.DrawImage(picture_, {0, 0});
}

kit::Image ComposeBackdrop(const TMainForm& form, kit::Size size) {
  kit::Image out(size.width, size.height, 0);
  kit::Canvas canvas(out);
  for (const SkinComponent* c : form.components()) {
    const auto* image = dynamic_cast<const TuImage*>(c);
    if (!image || image->tag() != kBackdropImageTag || !image->picture() || image->picture()->empty()) continue;
    canvas.DrawImage(image->picture()->first(), image->WindowRect().Origin());
  }
  return out;
}

}  // namespace brevlin::forms
