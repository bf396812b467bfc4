/*
 * Paints an image button from one of four pictures chosen by its state, with the caption centred
 * on top. The button takes the mouse only where the normal picture is not fully transparent.
 */
#include "ui/kit/image_button.h"

namespace brevlin::kit {

ImageButton::ImageButton() { SetTransparent(true); }

void ImageButton::Set(PicturePtr& slot, PicturePtr p) {
  slot = std::move(p);
  Invalidate();
}

const PicturePtr& ImageButton::CurrentPicture() const {
  // A null or empty state picture falls back to the normal one. When pressed with no down picture,
  // hot is used, then normal.
  auto pick = [this](const PicturePtr& p) -> const PicturePtr& { return p && !p->empty() ? p : picture_; };
  if (!IsEnabledInTree()) return pick(picture_disabled_);
  if (pressed() && hovered()) return pick(picture_down_ ? picture_down_ : picture_hot_);
  if (hovered()) return pick(picture_hot_);
  return picture_;
}

bool ImageButton::HitTest(Point local) const {
  if (!ClientRect().Contains(local)) return false;
  const PicturePtr& p = picture_;
  // Only the normal picture's first frame decides hits: points past its size miss, and with no
  // picture the whole client area hits.
  if (!p || p->empty()) return true;
  const Image& img = p->first();
  if (local.x >= img.width() || local.y >= img.height()) return false;
  // The top byte of the premultiplied pixel is its alpha.
  return (img.at(local.x, local.y) >> 24) != 0;
}

void ImageButton::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  if (const PicturePtr& p = CurrentPicture(); p && !p->empty()) canvas.DrawImage(p->first(), {0, 0});
  if (!caption().empty()) {
    TextBoxOptions opt;
    opt.align = HAlign::kCenter;
    opt.valign = VAlign::kCenter;
    canvas.DrawTextBox(EffectiveFont(), caption(), ClientRect(), opt);
  }
}

}  // namespace brevlin::kit
