// The backdrop's picture inside the main window: the first child, so every control is
// drawn over it. Its pixels that no image covers are clear and let the mouse through to
// the main window; a press on an image drags the launcher, as the backdrop window does.
#pragma once

#include "ui/kit/image.h"
#include "ui/kit/widget.h"
#include "ui/skin/main_form.h"

namespace brevlin::forms {

class BackdropLayer : public kit::Widget {
 public:
  BackdropLayer();
  void SetPicture(kit::Image picture);
  const kit::Image& picture() const { return picture_; }

  bool HitTest(kit::Point local) const override;
  void MouseDown(const kit::MouseEvent& ev) override;
  void Paint(kit::Canvas& canvas) override;

 private:
  kit::Image picture_;
};

// Draws the image controls the skin handed to the backdrop (tag 9999) in the order the
// skin made them (later ones over earlier ones) at their place, each at its picture's
// own size and with its own alpha.
kit::Image ComposeBackdrop(const TMainForm& form, kit::Size size);

}  // namespace brevlin::forms
