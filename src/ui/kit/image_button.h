// A button drawn with pictures for its normal, hot (mouse over), down (pressed) and
// disabled states. A missing state picture falls back to the normal one. Only opaque
// parts of the picture take the mouse, so a round button is round to the pointer too.
#pragma once

#include "ui/kit/button_base.h"
#include "ui/kit/image.h"

namespace brevlin::kit {

class ImageButton : public ButtonBase {
 public:
  ImageButton();

  void SetPicture(PicturePtr p) { Set(picture_, std::move(p)); }
  void SetPictureHot(PicturePtr p) { Set(picture_hot_, std::move(p)); }
  void SetPictureDown(PicturePtr p) { Set(picture_down_, std::move(p)); }
  void SetPictureDisabled(PicturePtr p) { Set(picture_disabled_, std::move(p)); }
  const PicturePtr& picture() const { return picture_; }
  const PicturePtr& picture_hot() const { return picture_hot_; }
  const PicturePtr& picture_down() const { return picture_down_; }
  const PicturePtr& picture_disabled() const { return picture_disabled_; }

  // The picture the current state shows (may be null).
  const PicturePtr& CurrentPicture() const;

  bool HitTest(Point local) const override;
  void Paint(Canvas& canvas) override;

 private:
  void Set(PicturePtr& slot, PicturePtr p);
  PicturePtr picture_, picture_hot_, picture_down_, picture_disabled_;
};

}  // namespace brevlin::kit
