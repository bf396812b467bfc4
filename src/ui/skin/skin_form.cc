#include "ui/skin/skin_form.h"

namespace brevlin {

TuCustomForm::TuCustomForm(kit::EventLoop& loop, const kit::WindowSpec& spec) : kit::Window(loop, spec) {}

// The components are widgets of this window; they go before the vector that lists them.
TuCustomForm::~TuCustomForm() { DestroyChildren(); }

void TuCustomForm::InsertComponent(kit::Widget& parent, std::unique_ptr<SkinComponent> component) {
  SkinComponent* raw = component.get();
  kit::Widget& widget = raw->AsWidget();
  // The widget tree owns the control from here on; the component part is the same object.
  component.release();
  parent.AddChild(std::unique_ptr<kit::Widget>(&widget));
  components_.push_back(raw);
}

void TuCustomForm::SetTransparentColor(bool on) {
  transparent_color_ = on;
  UpdateKeyColor();
}

void TuCustomForm::SetTransparentColorValue(kit::Color c) {
  transparent_color_value_ = c;
  UpdateKeyColor();
}

void TuCustomForm::UpdateKeyColor() {
  SetKeyColor(transparent_color_ ? std::optional(transparent_color_value_) : std::nullopt);
}

void TuCustomForm::StartSystemMove(const kit::MouseEvent& ev) { BeginMoveDrag(ev); }

void TuCustomForm::MouseDown(const kit::MouseEvent& ev) {
  kit::Window::MouseDown(ev);
  if (ClientAreaTakesMouse() && ev.button == kit::MouseButton::kLeft) StartSystemMove(ev);
}

void TuCustomForm::BoundsChanged(kit::Rect old_bounds) {
  kit::Window::BoundsChanged(old_bounds);
  if (OnWindowPosChanged) OnWindowPosChanged(*this);
}

}  // namespace brevlin
