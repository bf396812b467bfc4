#include "ui/forms/backdrop_layer.h"

#include <utility>

#include "ui/forms/backdrop.h"
#include "ui/kit/canvas.h"
#include "ui/kit/image_view.h"
#include "ui/kit/window.h"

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

kit::Image ComposeBackdrop(const kit::Widget& form, kit::Size size) {
  kit::Image out(size.width, size.height, 0);
  kit::Canvas canvas(out);
  for (const auto& child : form.children()) {
    const auto* image = dynamic_cast<const kit::ImageView*>(child.get());
    if (!image || image->tag() != kBackdropTag || !image->picture() || image->picture()->empty()) continue;
    canvas.DrawImage(image->picture()->first(), {image->left(), image->top()});
  }
  return out;
}

}  // namespace brevlin::forms
