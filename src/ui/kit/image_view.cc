/*
 * Draws one frame of a picture and steps animated pictures forward with a timer created on first
 * use. Paint starts the timer, and NextFrame follows it with an Invalidate, so frames keep coming
 * only while paints happen.
 */
#include "ui/kit/image_view.h"

#include "ui/kit/window.h"

namespace brevlin::kit {

ImageView::ImageView() { SetTransparent(true); }
ImageView::~ImageView() = default;

// A new picture restarts at frame 0 and stops any pending timer, so the next paint schedules the
// new picture's first delay.
void ImageView::SetPicture(PicturePtr p) {
  picture_ = std::move(p);
  frame_ = 0;
  if (timer_) timer_->Stop();
  Invalidate();
}

void ImageView::SetStretch(bool s) {
  stretch_ = s;
  Invalidate();
}

void ImageView::SetProportional(bool p) {
  proportional_ = p;
  Invalidate();
}

void ImageView::SetCenter(bool c) {
  center_ = c;
  Invalidate();
}

void ImageView::SetAnimate(bool a) {
  animate_ = a;
  if (!a && timer_) timer_->Stop();
  Invalidate();
}

void ImageView::NextFrame() {
  if (!picture_ || picture_->frames.size() < 2) return;
  // Wraps around: with 3 frames, frame 2 goes to 0.
  frame_ = (frame_ + 1) % picture_->frames.size();
  Invalidate();
}

void ImageView::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  if (!picture_ || picture_->empty()) return;
  // Guards against a frame index left over from a picture with more frames.
  if (frame_ >= picture_->frames.size()) frame_ = 0;
  const Image& img = picture_->frames[frame_];
  Rect src{0, 0, img.width(), img.height()};
  if (stretch_) {
    Rect dst = ClientRect();
    if (proportional_ && img.width() > 0 && img.height() > 0) {
      // Fit inside, keeping the aspect ratio.
      if (static_cast<long long>(width()) * img.height() > static_cast<long long>(height()) * img.width()) {
        dst.width = static_cast<int>(static_cast<long long>(height()) * img.width() / img.height());
      } else {
        dst.height = static_cast<int>(static_cast<long long>(width()) * img.height() / img.width());
      }
      if (center_) dst = dst.Offset((width() - dst.width) / 2, (height() - dst.height) / 2);
    }
    canvas.DrawImageScaled(img, src, dst);
  } else {
    Point at{0, 0};
    // The offsets go negative when the image is larger than the view.
    if (center_) at = {(width() - img.width()) / 2, (height() - img.height()) / 2};
    canvas.DrawImage(img, at);
  }
  // Painting is what keeps the animation going: the next frame is due one delay after
  // this one was shown, and nothing is scheduled while nothing is shown.
  if (animate_ && picture_->animated() && event_loop()) {
    if (!timer_) {
      timer_ = std::make_unique<Timer>(*event_loop());
      timer_->OnTimer = [this] { NextFrame(); };
    }
    // Started only when the timer is idle, with the delay of the frame just drawn.
    if (!timer_->running()) timer_->Start(static_cast<std::uint32_t>(picture_->delays_ms[frame_]), false);
  }
}

}  // namespace brevlin::kit
