/*
 * Implements the non-button skin controls. Labels and images move their window when pressed with
 * the left button, and they fail hit-testing when their form lets the client area through. An
 * image starts animating only after loading. The server combo box keeps a side vector of server
 * pointers aligned with its items.
 */
#include "ui/skin/skin_controls.h"

#include "ui/kit/window.h"
#include "ui/skin/skin_form.h"

namespace brevlin {

bool SkinClientAreaTakesMouse(const kit::Widget& w) {
  const auto* form = dynamic_cast<const TuCustomForm*>(w.window());
  // A widget on no window, or on a window that is not a TuCustomForm, takes the mouse.
  return !form || form->ClientAreaTakesMouse();
}

void BeginWindowMove(kit::Widget& w, const kit::MouseEvent& ev) {
  // Only the left button starts a move. A TuCustomForm gets its overridable StartSystemMove, and
  // other windows get a plain drag.
  if (ev.button != kit::MouseButton::kLeft) return;
  if (auto* form = dynamic_cast<TuCustomForm*>(w.window())) {
    form->StartSystemMove(ev);
  } else if (kit::Window* window = w.window()) {
    window->BeginMoveDrag(ev);
  }
}

TuLable::TuLable() {
  SetAutoSize(false);
  SetTransparent(true);
}

void TuLable::MouseDown(const kit::MouseEvent& ev) {
  kit::Label::MouseDown(ev);
  BeginWindowMove(*this, ev);
}

bool TuLable::HitTest(kit::Point local) const { return SkinClientAreaTakesMouse(*this) && kit::Label::HitTest(local); }

TuImage::TuImage() {
  SetTransparent(true);
  // Only a GIF plays, and only once the skin is read (Loaded).
  SetAnimate(false);
}

void TuImage::Loaded() {
  // Any other format, or no picture at all, keeps the animation off that the constructor set.
  if (picture() && picture()->format == kit::ImageFormat::kGif) SetAnimate(true);
}

void TuImage::MouseDown(const kit::MouseEvent& ev) {
  kit::ImageView::MouseDown(ev);
  BeginWindowMove(*this, ev);
}

bool TuImage::HitTest(kit::Point local) const {
  return SkinClientAreaTakesMouse(*this) && kit::ImageView::HitTest(local);
}

TuServerCombobox::TuServerCombobox() { SetStyle(kit::ComboStyle::kOwnerDrawVariable); }

void TuServerCombobox::AddServer(std::string text, const TServerItem* server) {
  // Items added past the servers (AddItem of the base) have none; keep the two aligned.
  servers_.resize(static_cast<std::size_t>(count()), nullptr);
  AddItem(std::move(text));
  servers_.push_back(server);
}

const TServerItem* TuServerCombobox::ServerAt(int index) const {
  // Both sizes are checked, because items added through the base after the last AddServer have no
  // pointer yet.
  if (index < 0 || static_cast<std::size_t>(index) >= servers_.size() || index >= count()) return nullptr;
  return servers_[static_cast<std::size_t>(index)];
}

void TuServerCombobox::Clear() {
  kit::ComboBox::Clear();
  servers_.clear();
}

TuFplCombobox::TuFplCombobox() { SetStyle(kit::ComboStyle::kDropDownList); }

}  // namespace brevlin
