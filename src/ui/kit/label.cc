/*
 * Implements the label widget. Each setter stores one display option and repaints. With auto size
 * on, AdjustSize reshapes the bounds to the wrapped text, both when the option is switched on and
 * from ContentChanged.
 */
#include "ui/kit/label.h"

#include "ui/kit/text.h"

namespace brevlin::kit {

Label::Label() {
  SetTransparent(true);
  SetBounds({0, 0, 65, 17});
}

void Label::SetAlignment(HAlign a) {
  alignment_ = a;
  Invalidate();
}

void Label::SetLayout(VAlign v) {
  layout_ = v;
  Invalidate();
}

void Label::SetWordWrap(bool w) {
  word_wrap_ = w;
  Invalidate();
}

void Label::SetAutoSize(bool a) {
  auto_size_ = a;
  if (a) AdjustSize();
}

void Label::AdjustSize() {
  int w = 0;
  auto lines = WrapText(font(), caption(), word_wrap_ ? width() : 0);
  for (auto& l : lines) w = std::max(w, l.width);
  // When wrapping, the width is kept because the lines were broken at it. The height is one line
  // height per wrapped line, e.g. 3 lines of 15 px give 45.
  SetBounds({left(), top(), word_wrap_ ? width() : w, LineHeight(font()) * static_cast<int>(lines.size())});
}

void Label::ContentChanged() {
  if (auto_size_) AdjustSize();
}

void Label::Paint(Canvas& canvas) {
  PaintBackground(canvas);
  TextBoxOptions opt;
  opt.align = alignment_;
  opt.valign = layout_;
  opt.wrap = word_wrap_;
  canvas.DrawTextBox(EffectiveFont(), caption(), ClientRect(), opt);
}

}  // namespace brevlin::kit
