// The skinnable form: a kit window that keeps the components a skin created in their
// creation order, carries the skin's embedded-file items, moves when its bare client area
// is pressed, and knows the colour that the platform keys out as transparent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/window.h"
#include "ui/skin/skin_component.h"

namespace brevlin {

// One record header of the embedded-file block; a skin may carry such items on its form.
struct TEmbeddedFileItem {
  std::string Path;
  std::string FileName;
  bool ZLib = false;
  bool Replace = false;
  friend bool operator==(const TEmbeddedFileItem&, const TEmbeddedFileItem&) = default;
};

class TuCustomForm : public kit::Window {
 public:
  TuCustomForm(kit::EventLoop& loop, const kit::WindowSpec& spec);
  ~TuCustomForm() override;

  virtual std::string_view ClassName() const { return "TuForm"; }

  // The skin's controls, owned by the widget tree, in the order the skin created them.
  const std::vector<SkinComponent*>& components() const { return components_; }
  // Puts a control the skin created under `parent` (this form or one of its controls).
  void InsertComponent(kit::Widget& parent, std::unique_ptr<SkinComponent> component);

  std::vector<TEmbeddedFileItem>& EmbeddedFiles() { return embedded_files_; }
  const std::vector<TEmbeddedFileItem>& EmbeddedFiles() const { return embedded_files_; }

  // Pixels of this colour are holes in the window while the flag is on.
  bool transparent_color() const { return transparent_color_; }
  void SetTransparentColor(bool on);
  kit::Color transparent_color_value() const { return transparent_color_value_; }
  void SetTransparentColorValue(kit::Color c);

  // As the skin gives them; a kit window has no frame, and the main window centres itself.
  std::string border_style = "bsSizeable";
  std::string position = "poDesigned";

  // Whether a press on the bare client area (or on a label or image) reaches the form.
  virtual bool ClientAreaTakesMouse() const { return true; }
  // Moves the window with the mouse, as the system's move command from the caption does.
  virtual void StartSystemMove(const kit::MouseEvent& ev);
  void MouseDown(const kit::MouseEvent& ev) override;

  // Fired after the window changed place or size; nothing in the launcher sets it.
  std::function<void(TuCustomForm&)> OnWindowPosChanged;

 protected:
  void BoundsChanged(kit::Rect old_bounds) override;

 private:
  void UpdateKeyColor();

  std::vector<SkinComponent*> components_;
  std::vector<TEmbeddedFileItem> embedded_files_;
  bool transparent_color_ = false;
  kit::Color transparent_color_value_ = kit::kFaceColor;
};

class TuForm : public TuCustomForm {
 public:
  using TuCustomForm::TuCustomForm;
};

}  // namespace brevlin
