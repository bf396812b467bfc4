// Drawing into an Image: clipped, translated, alpha-blended. Widgets paint in their own
// coordinates; the window moves the origin and narrows the clip for each of them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "ui/kit/color.h"
#include "ui/kit/geometry.h"
#include "ui/kit/image.h"

namespace brevlin::kit {

struct Font;

enum class HAlign { kLeft, kCenter, kRight };
enum class VAlign { kTop, kCenter, kBottom };

struct TextBoxOptions {
  HAlign align = HAlign::kLeft;
  VAlign valign = VAlign::kTop;
  bool wrap = false;
};

class Canvas {
 public:
  explicit Canvas(Image& target);

  Image& target() { return target_; }
  int width() const { return target_.width(); }
  int height() const { return target_.height(); }

  // Clip and origin, saved and restored in pairs. The clip given to PushClip is in the
  // current coordinates and only ever narrows the clip.
  void Save();
  void Restore();
  void Translate(int dx, int dy);
  void ClipTo(Rect r);
  Rect clip() const;  // in current coordinates
  Point origin() const { return state_.origin; }

  void Clear(Color c);  // sets every pixel inside the clip, no blending
  void FillRect(Rect r, Color c);
  void FrameRect(Rect r, Color c, int thickness = 1);
  void DrawLine(Point a, Point b, Color c);
  void FillCircle(Point centre, int radius, Color c);  // anti-aliased edge
  void FillPolygon(std::span<const Point> points, Color c);
  // A vertical gradient from `top` to `bottom` over the rectangle's height.
  void FillGradientV(Rect r, Color top, Color bottom);

  // Images with their own alpha; `opacity` scales it.
  void DrawImage(const Image& img, Point at, std::uint8_t opacity = 255);
  void DrawImageRect(const Image& img, Rect src, Point at, std::uint8_t opacity = 255);
  // Scaled with bilinear filtering from `src` (in image pixels) into `dst`.
  void DrawImageScaled(const Image& img, Rect src, Rect dst, std::uint8_t opacity = 255);
  // A coverage mask (one byte per pixel, `stride` bytes per row) filled with a colour.
  void BlendMask(const std::uint8_t* mask, int w, int h, int stride, Point at, Color c);

  // Text on one line from the baseline-independent top-left corner `at`.
  // Returns the advance in pixels.
  int DrawString(const Font& font, std::string_view utf8, Point at, Color c);
  void DrawString(const Font& font, std::string_view utf8, Point at);
  // Text laid out in a box: wrapped, aligned, clipped to the box.
  void DrawTextBox(const Font& font, std::string_view utf8, Rect box, const TextBoxOptions& opt);

 private:
  struct State {
    Point origin;
    Rect clip;  // in target coordinates
  };
  void BlendSpan(int y, int x0, int x1, Pixel src, std::uint32_t coverage = 255);

  Image& target_;
  State state_;
  std::vector<State> saved_;
};

// Saves the canvas state for a scope.
class CanvasSave {
 public:
  explicit CanvasSave(Canvas& c) : canvas_(c) { canvas_.Save(); }
  ~CanvasSave() { canvas_.Restore(); }
  CanvasSave(const CanvasSave&) = delete;
  CanvasSave& operator=(const CanvasSave&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace brevlin::kit
