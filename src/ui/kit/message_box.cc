/*
 * Builds and runs a modal message dialog. Measure sizes the window from the wrapped text, the
 * optional icon and the button row before the window exists. The constructor then lays out the
 * icon, a vertically centred text label and a button band at the bottom from that size, while Defs
 * supplies the caption and modal result of each button. ShowMessageBox creates the dialog on the
 * stack, centres it over an owner when one is given and returns the result of ShowModal.
 */
#include "ui/kit/message_box.h"

#include <algorithm>

#include "ui/kit/text.h"

namespace brevlin::kit {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 360;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
// Height of the bottom band that holds the buttons.
constexpr int kButtonBand = 44;

struct ButtonDef {
  const char* caption;
  ModalResult result;
};

std::vector<ButtonDef> Defs(MessageButtons b) {
  switch (b) {
    case MessageButtons::kOk:
      return {{"确定", ModalResult::kOk}};
    case MessageButtons::kOkCancel:
      return {{"确定", ModalResult::kOk}, {"取消", ModalResult::kCancel}};
    case MessageButtons::kYesNo:
      return {{"是", ModalResult::kYes}, {"否", ModalResult::kNo}};
  }
  return {};
}

// Computes the client size: text wrapped to at most 360 px beside the icon, or the button row if
// that is wider, plus margins, and at least 180 wide. E.g. two buttons need 2 * 83 - 8 = 158; text
// 200 wide with an icon gives max(248, 158) + 32 = 280.
Size Measure(const std::string& text, MessageIcon icon, std::size_t buttons) {
  Font f = DefaultFont();
  auto lines = WrapText(f, text, kMaxTextWidth);
  int tw = 0;
  for (auto& l : lines) tw = std::max(tw, l.width);
  int th = LineHeight(f) * static_cast<int>(lines.size());
  const int icon_w = icon == MessageIcon::kNone ? 0 : kIconSize + kMargin;
  const int buttons_w = static_cast<int>(buttons) * (kButtonWidth + kButtonGap) - kButtonGap;
  int w = std::max(icon_w + tw, buttons_w) + 2 * kMargin;
  int body = std::max(th, icon == MessageIcon::kNone ? 0 : kIconSize);
  return {std::max(w, 180), body + 2 * kMargin + kButtonBand};
}

}  // namespace

MessageIconView::MessageIconView(MessageIcon icon) : icon_(icon) {
  SetTransparent(true);
  SetBounds({0, 0, kIconSize, kIconSize});
}

// Shapes are drawn in the view's own 32 by 32 coordinates, and kNone draws nothing.
void MessageIconView::Paint(Canvas& canvas) {
  const Color white = Color::Rgb(255, 255, 255);
  switch (icon_) {
    case MessageIcon::kNone:
      return;
    case MessageIcon::kInformation:
      canvas.FillCircle({15, 15}, 15, Color::Rgb(25, 100, 210));
      canvas.FillCircle({15, 8}, 2, white);
      canvas.FillRect({13, 13, 5, 12}, white);
      return;
    case MessageIcon::kWarning: {
      const Point tri[] = {{16, 1}, {31, 30}, {1, 30}};
      canvas.FillPolygon(tri, Color::Rgb(250, 200, 20));
      canvas.FillRect({14, 10, 4, 12}, Color::Rgb(0, 0, 0));
      canvas.FillRect({14, 24, 4, 4}, Color::Rgb(0, 0, 0));
      return;
    }
    case MessageIcon::kError: {
      canvas.FillCircle({15, 15}, 15, Color::Rgb(210, 40, 40));
      const Point a[] = {{9, 11}, {11, 9}, {22, 20}, {20, 22}};
      const Point b[] = {{20, 9}, {22, 11}, {11, 22}, {9, 20}};
      canvas.FillPolygon(a, white);
      canvas.FillPolygon(b, white);
      return;
    }
  }
}

// Measure runs before the base is built, so the window is created at its final size. It is called
// twice, once for each dimension.
MessageDialog::MessageDialog(EventLoop& loop, const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon)
    : Window(loop, WindowSpec{caption,
                              {0, 0, Measure(text, icon, Defs(buttons).size()).width,
                               Measure(text, icon, Defs(buttons).size()).height},
                              false,
                              true,
                              true}) {
  SetColor(kWindowColor);
  const std::vector<ButtonDef> defs = Defs(buttons);
  // Uses the window's actual size when it has a width, otherwise a zero size.
  const Size size = bounds().width > 0 ? Size{width(), height()} : Size{};
  int x = kMargin;
  if (icon != MessageIcon::kNone) {
    auto& iv = Add<MessageIconView>(icon);
    iv.SetBounds({kMargin, kMargin, kIconSize, kIconSize});
    x += kIconSize + kMargin;
  }
  text_ = &Add<Label>();
  text_->SetWordWrap(true);
  text_->SetCaption(text);
  // The text fills the space between the top margin and the band, right of the icon, and is
  // centred vertically in it.
  const int body = size.height - kButtonBand - 2 * kMargin;
  text_->SetBounds({x, kMargin, size.width - x - kMargin, body});
  text_->SetLayout(VAlign::kCenter);

  auto& band = Add<Widget>();
  band.SetBounds({0, size.height - kButtonBand, size.width, kButtonBand});
  band.SetColor(kFaceColor);
  // Right-aligns the button row, e.g. a 280-wide window with two buttons starts at 280 - 16 - 166
  // + 8 = 106, so the last button ends 16 px from the edge.
  int bx = size.width - kMargin - static_cast<int>(defs.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
  for (const ButtonDef& d : defs) {
    auto& b = band.Add<Button>();
    b.SetCaption(d.caption);
    b.SetModalResult(d.result);
    b.SetBounds({bx, (kButtonBand - kButtonHeight) / 2, kButtonWidth, kButtonHeight});
    buttons_.push_back(&b);
    bx += kButtonWidth + kButtonGap;
  }
  // The first button is the default one. With more than one button the last becomes the cancel
  // one, and focus starts on the first.
  SetDefaultButton(buttons_.front());
  if (buttons_.size() > 1) SetCancelButton(buttons_.back());
  SetFocusTo(buttons_.front());
}

ModalResult ShowMessageBox(EventLoop& loop, const Window* owner, const std::string& text, const std::string& caption,
                           MessageButtons buttons, MessageIcon icon) {
  MessageDialog box(loop, text, caption, buttons, icon);
  if (owner) box.CenterOver(*owner);
  return box.ShowModal();
}

}  // namespace brevlin::kit
