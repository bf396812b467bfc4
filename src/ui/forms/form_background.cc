/*
 * Paints the face of the borderless forms and lets a press on the face, or on the title, drag the
 * window. AddFormFace adds the face first, sized to the client area, and then a bold, centred
 * title label 18 pixels high at y 6.
 */
#include "ui/forms/form_background.h"

#include "ui/kit/label.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

FormBackground::FormBackground() { SetName("ImageMain"); }

void FormBackground::MouseDown(const kit::MouseEvent& ev) {
  Widget::MouseDown(ev);
  if (window()) window()->BeginMoveDrag(ev);
}

void FormBackground::Paint(kit::Canvas& canvas) {
  const kit::Rect r = ClientRect();
  canvas.FillGradientV(r, kit::Color::Rgb(58, 46, 34), kit::Color::Rgb(22, 18, 14));
  canvas.FrameRect(r, kit::Color::Rgb(150, 118, 60));
  // The divider at y 27 lies just under the title label, which ends at 6 + 18 = 24, and it is
  // inset 6 pixels from each side.
  canvas.DrawLine({6, 27}, {r.width - 7, 27}, kit::Color::Rgb(110, 86, 44));
}

void AddFormFace(kit::Widget& window, const char* title) {
  auto& face = window.Add<FormBackground>();
  face.SetBounds(window.ClientRect());
  auto& caption = window.Add<kit::Label>();
  caption.SetName("LabelTitle");
  caption.SetBounds({0, 6, window.width(), 18});
  caption.SetAlignment(kit::HAlign::kCenter);
  kit::Font font = kit::DefaultFont();
  font.bold = true;
  font.color = kFormTitleColor;
  caption.SetFont(font);
  caption.SetCaption(title);
  // The title is part of the face: a press on it drags the window too.
  caption.OnMouseDown = [](kit::Widget& self, const kit::MouseEvent& ev) { self.window()->BeginMoveDrag(ev); };
}

}  // namespace brevlin::forms
