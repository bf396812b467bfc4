/*
 * Builds the launcher's main window and fills it from the skin. The constructor sets the
 * design-time look and makes the face colour the key colour. FormCreate loads the skin before it
 * hands the window to the application object. Loading reads and opens the stored bytes and builds
 * controls from the component stream. It then always wires the controls by class name, lines the
 * backdrop up, sets SkinLoaded and shows the window, even after a read failure.
 */
#include "ui/skin/main_form.h"

#include <any>
#include <exception>

#include "log/logger.h"
#include "model/server_items.h"
#include "platform/single_instance.h"
#include "ui/skin/skin_builder.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_file.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/skin_state.h"
#include "ui/skin/stream_reader.h"

namespace brevlin {
namespace {

kit::WindowSpec DesignTimeSpec() {
  kit::WindowSpec spec;
  spec.title = "MainForm";
  spec.bounds = {0, 0, 867, 461};
  spec.borderless = true;
  spec.centered = true;
  // The backdrop is drawn into this window, so it carries the backdrop's class name.
  spec.system_class = platform::kActivatedWindowClass;
  return spec;
}

const TServerItem* ServerOf(const kit::TreeNode& node) {
  if (const auto* item = std::any_cast<const TServerItem*>(&node.data)) return *item;
  if (const auto* item = std::any_cast<TServerItem*>(&node.data)) return *item;
  return nullptr;
}

}  // namespace

TMainForm::TMainForm(kit::EventLoop& loop, SkinState& state, IMainFormApplication* app, IBackdropWindow* backdrop)
    : TuForm(loop, DesignTimeSpec()), state_(state), app_(app), backdrop_(backdrop) {
  // The face colour doubles as the key colour, so bare client area that still shows it is cut out
  // of the window's shape.
  SetColor(kit::kFaceColor);
  SetTransparentColor(true);
  SetTransparentColorValue(kit::kFaceColor);
  kit::Font tahoma = font();
  tahoma.name = "Tahoma";
  tahoma.size = 11;
  SetFont(tahoma);
  border_style = "bsNone";
  position = "poDesktopCenter";
  // The backdrop follows the window wherever the system moves it.
  OnMoved = [this](kit::Window&) { FollowWithBackdrop(); };
}

// Loading comes first, so the application object receives a window whose controls are already
// wired.
void TMainForm::FormCreate(const SkinLocation& skin) {
  LoadFromSkinData(skin);
  if (app_) {
    app_->SetMainForm(this);
    app_->Open();
  }
}

int TMainForm::GetDisplayColorDepth() { return event_loop().host().DesktopMode().bits_per_pixel; }

void TMainForm::LoadFromSkinData(const SkinLocation& skin) {
  // Set before wiring, because WireControls hands images to the backdrop only on a 32-bit display.
  state_.TrueColorDisplay = GetDisplayColorDepth() == 32;
  Bytes stored;
  bool have_skin = true;
  try {
    stored = ReadSkinStream(skin.file, skin.offset, skin.size);
  } catch (const std::exception& e) {
    // The window keeps its design-time look, but it is still wired and shown.
    TLogger::AddLog(std::string("Skin not read: ") + e.what());
    have_skin = false;
  }
  LoadSteps(stored, skin.key, have_skin);
}

void TMainForm::LoadFromSkinBytes(std::span<const std::uint8_t> stored, std::string_view key) {
  state_.TrueColorDisplay = GetDisplayColorDepth() == 32;
  LoadSteps(stored, key, true);
}

void TMainForm::LoadSteps(std::span<const std::uint8_t> stored, std::string_view key, bool have_skin) {
  // Drawing happens only between turns of the event loop, so nothing shows half-built.
  if (have_skin) {
    try {
      // Centred twice: first with the current size, which stands if the read throws, then with the
      // size the skin gave the window.
      CenterOnDesktop();
      border_style = "bsNone";
      ReadSkinComponents(stored, key);
      CenterOnDesktop();
    } catch (const std::exception& e) {
      TLogger::AddLog(std::string("Skin damaged: ") + e.what());
    }
  }
  // Runs whether the skin loaded fully, partly or not at all, so controls built before a fault are
  // still wired.
  WireControls();
  AlignBackdrop();
  SkinLoaded = true;
  Show();
}

void TMainForm::ReadSkinComponents(std::span<const std::uint8_t> stored, std::string_view key) {
  const Bytes stream = skin::OpenSkin(stored, key);
  // A cut or damaged stream still gives the controls read before the fault.
  skin::PartialRead read = skin::ReadComponentStreamPartial(stream);
  // Built before the completeness check, so the partial tree still becomes controls; the throw
  // then only reaches the log in LoadSteps.
  BuildSkin(*this, read.root, state_);
  if (!read.complete) throw SkinDataError(read.error);
}

void TMainForm::CenterOnDesktop() {
  const kit::DisplayMode desk = event_loop().host().DesktopMode();
  // Example: a 1920×1080 desktop and an 867×461 window give left 526 and top 309 (integer halves
  // of 1053 and 619).
  SetBounds({(desk.width - width()) / 2, (desk.height - height()) / 2, width(), height()});
}

void TMainForm::WireControls() {
  // Controls are matched by the class name the skin gave them, and the casts in each branch rely
  // on that match.
  for (SkinComponent* c : components()) {
    const std::string_view cls = c->ClassName();
    if (cls == "TuURLButton") {
      auto& b = static_cast<TuImageButton&>(*c);
      if (b.URL().empty()) b.SetEnabled(false);
    } else if (cls == "TuStartBtton" || cls == "TuRegisterButton" || cls == "TuGetBackPassButton" ||
               cls == "TuChangePassButton") {
      // Enabled by the application object while a login gate is connected.
      c->AsWidget().SetEnabled(false);
    } else if (cls == "TuCurProgressBar" || cls == "TuAllProgressBar") {
      auto& bar = dynamic_cast<kit::ProgressBar&>(c->AsWidget());
      // Position, minimum and maximum are all set to zero, so each bar starts empty.
      bar.SetPosition(0);
      bar.SetMin(0);
      bar.SetMax(0);
    } else if (cls == "TuInfLable") {
      c->AsWidget().SetCaption("");
    } else if (cls == "TuTreeView") {
      auto& tree = static_cast<TuTreeView&>(*c);
      tree.Clear();
      // Change checks and custom drawing are hooked even without an application object. The
      // handlers below capture the tree by reference and pass it on.
      tree.OnChanging = [this](kit::TreeView& t, kit::TreeNode* node, bool& allow) { TreeChanging(t, node, allow); };
      tree.OnCustomDrawItem = [this](kit::TreeView& t, const kit::TreeNode& node, kit::TreeItemDraw& draw) {
        DrawTreeItem(t, node, draw);
      };
      if (app_) {
        tree.OnChange = [this, &tree](kit::TreeView&, kit::TreeNode* node) { app_->TreeChangeNode(tree, node); };
        tree.OnMouseDown = [this, &tree](kit::Widget&, const kit::MouseEvent& ev) { app_->TreeMouseDown(tree, ev); };
        app_->SetTreeView(&tree);
      }
    } else if (cls == "TuServerCombobox") {
      auto& combo = static_cast<TuServerCombobox&>(*c);
      combo.Clear();
      if (app_) combo.OnChange = [this](kit::ComboBox& box) { app_->ServerComboboxChange(box); };
    } else if (cls == "TuImage") {
      kit::Widget& image = c->AsWidget();
      // The soft edges of such an image need the per-pixel alpha of the backdrop window,
      // which only a 32-bit display gives.
      if (state_.TrueColorDisplay && transparent_color() && image.visible()) {
        image.Hide();
        image.SetTag(kBackdropImageTag);
      }
    } else if (cls == "TuFplCombobox") {
      // Connected on every display: the player chooses the game's display size there
      // whatever the desktop's colour depth.
      if (app_) {
        static_cast<TuFplCombobox&>(*c).OnChange = [this](kit::ComboBox& box) { app_->FPLOnChange(box); };
      }
    }
  }
}

void TMainForm::SetBackdropBounds() {
  // Copies this window's position and size, so the backdrop covers exactly the same rectangle.
  backdrop_->SetLeft(left());
  backdrop_->SetTop(top());
  backdrop_->SetWidth(width());
  backdrop_->SetHeight(height());
}

void TMainForm::AlignBackdrop() {
  if (!backdrop_) return;
  SetBackdropBounds();
  // Unlike FollowWithBackdrop, this also has the backdrop place this window on itself and bring it
  // forward. That happens once after loading; moves only resize and re-render.
  backdrop_->AlginMainForm();
  backdrop_->UpdateForm();
}

void TMainForm::FollowWithBackdrop() {
  if (!backdrop_) return;
  SetBackdropBounds();
  backdrop_->UpdateForm();
}

void TMainForm::DrawTreeItem(kit::TreeView&, const kit::TreeNode& node, kit::TreeItemDraw& draw) {
  // Level-0 nodes get the group colour. Deeper nodes that carry a server get the up or down
  // colour, and the rest keep the tree's font.
  if (node.Level() == 0) {
    draw.font.color = kTreeGroupColor;
  } else if (const TServerItem* server = ServerOf(node)) {
    draw.font.color = server->Active() ? kTreeActiveColor : kTreeInactiveColor;
  }
}

// Without an application object, changes are always allowed. With one, they are refused while
// CheckVer reports the start-up checks running.
void TMainForm::TreeChanging(kit::TreeView&, kit::TreeNode*, bool& allow) { allow = !app_ || !app_->CheckVer(); }

}  // namespace brevlin
