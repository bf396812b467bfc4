// The skin classes that are not buttons: each adapts one kit widget and fixes its role
// (the status line, the server tree, the progress of an update, ...). The main window
// finds them by class name when it wires the skin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/combo_box.h"
#include "ui/kit/image_view.h"
#include "ui/kit/label.h"
#include "ui/kit/page_view.h"
#include "ui/kit/progress_bar.h"
#include "ui/kit/tree_view.h"
#include "ui/skin/skin_component.h"

namespace brevlin {

class TServerItem;

// Pressing a label or an image of a skin moves the window it sits on, as if its caption
// had been grabbed; on a window whose client area lets the mouse through they take no
// input at all.
bool SkinClientAreaTakesMouse(const kit::Widget& w);
void BeginWindowMove(kit::Widget& w, const kit::MouseEvent& ev);

class TuLable : public SkinWidget<kit::Label> {
 public:
  TuLable();
  std::string_view ClassName() const override { return "TuLable"; }
  void MouseDown(const kit::MouseEvent& ev) override;
  bool HitTest(kit::Point local) const override;
};

// The status line: the application object writes every message here.
class TuInfLable : public TuLable {
 public:
  std::string_view ClassName() const override { return "TuInfLable"; }
};

class TuImage : public SkinWidget<kit::ImageView> {
 public:
  TuImage();
  std::string_view ClassName() const override { return "TuImage"; }
  // A GIF picture starts to play once the skin is read.
  void Loaded() override;
  void MouseDown(const kit::MouseEvent& ev) override;
  bool HitTest(kit::Point local) const override;
};

class TuWebBrowser : public SkinWidget<kit::PageView> {
 public:
  std::string_view ClassName() const override { return "TuWebBrowser"; }
};

// Progress of the file being updated.
class TuCurProgressBar : public SkinWidget<kit::ProgressBar> {
 public:
  std::string_view ClassName() const override { return "TuCurProgressBar"; }
};

// Progress of the whole update.
class TuAllProgressBar : public SkinWidget<kit::ProgressBar> {
 public:
  std::string_view ClassName() const override { return "TuAllProgressBar"; }
};

// The server groups (top level) and their servers.
class TuTreeView : public SkinWidget<kit::TreeView> {
 public:
  std::string_view ClassName() const override { return "TuTreeView"; }
};

class TuServerCombobox : public SkinWidget<kit::ComboBox> {
 public:
  TuServerCombobox();
  std::string_view ClassName() const override { return "TuServerCombobox"; }
  // An item with the server it stands for (owned by the server information).
  void AddServer(std::string text, const TServerItem* server);
  // The server of an item; null for an index outside the list or an item without one.
  const TServerItem* ServerAt(int index) const;
  // Removes the items and their servers.
  void Clear();

 private:
  std::vector<const TServerItem*> servers_;
};

// The display sizes offered for the game.
class TuFplCombobox : public SkinWidget<kit::ComboBox> {
 public:
  TuFplCombobox();
  std::string_view ClassName() const override { return "TuFplCombobox"; }
};

}  // namespace brevlin
