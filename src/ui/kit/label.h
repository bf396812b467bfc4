// A text label. Transparent and without automatic sizing unless told otherwise; the text
// can be aligned, vertically placed and word-wrapped inside the label's box.
#pragma once

#include "ui/kit/widget.h"

namespace brevlin::kit {

class Label : public Widget {
 public:
  Label();
  HAlign alignment() const { return alignment_; }
  void SetAlignment(HAlign a);
  VAlign layout() const { return layout_; }
  void SetLayout(VAlign v);
  bool word_wrap() const { return word_wrap_; }
  void SetWordWrap(bool w);
  // With auto size on the label takes the size of its text whenever caption or font change.
  bool auto_size() const { return auto_size_; }
  void SetAutoSize(bool a);
  void AdjustSize();

  void Paint(Canvas& canvas) override;

 protected:
  void ContentChanged() override;

 private:
  HAlign alignment_ = HAlign::kLeft;
  VAlign layout_ = VAlign::kTop;
  bool word_wrap_ = false;
  bool auto_size_ = false;
};

}  // namespace brevlin::kit
