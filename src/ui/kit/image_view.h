// Shows a picture: at its own size from the top-left corner, centred, or stretched
// (optionally keeping proportions). An animated GIF plays with its frame delays while
// the window is shown; a hidden or idle window runs no timer for it.
#pragma once

#include <memory>

#include "ui/kit/event_loop.h"
#include "ui/kit/image.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

class ImageView : public Widget {
 public:
  ImageView();
  ~ImageView() override;

  void SetPicture(PicturePtr p);
  const PicturePtr& picture() const { return picture_; }
  bool stretch() const { return stretch_; }
  void SetStretch(bool s);
  bool proportional() const { return proportional_; }
  void SetProportional(bool p);
  bool center() const { return center_; }
  void SetCenter(bool c);
  // Animation of a multi-frame picture; on by default.
  bool animate() const { return animate_; }
  void SetAnimate(bool a);
  std::size_t frame_index() const { return frame_; }

  void Paint(Canvas& canvas) override;

 private:
  void NextFrame();
  PicturePtr picture_;
  bool stretch_ = false;
  bool proportional_ = false;
  bool center_ = false;
  bool animate_ = true;
  std::size_t frame_ = 0;
  std::unique_ptr<Timer> timer_;
};

}  // namespace brevlin::kit
