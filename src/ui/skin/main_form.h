// The launcher's main window. It starts with a plain design-time look, reads the skin
// out of the launcher file into itself, wires every control the skin made to the
// application object by class, lays the backdrop window under itself and shows itself.
// Its bare client area lets the mouse through: only the controls that are windows of
// their own on the platform (buttons, tree, combo boxes, browser) take input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "ui/kit/tree_view.h"
#include "ui/skin/main_form_links.h"
#include "ui/skin/skin_form.h"

namespace brevlin {

struct SkinState;

// Where the skin lies: `size` bytes at `offset` of the launcher file, under `key`.
struct SkinLocation {
  std::filesystem::path file;
  std::int32_t offset = 0;
  std::int32_t size = 0;
  std::string key;
};

// The tag that hands an image to the backdrop window.
inline constexpr std::int64_t kBackdropImageTag = 9999;

// Font colours of the server tree: groups, servers that are up, servers that are down.
inline constexpr kit::Color kTreeGroupColor = kit::Color::Rgb(255, 255, 0);
inline constexpr kit::Color kTreeActiveColor = kit::Color::Rgb(0, 255, 0);
inline constexpr kit::Color kTreeInactiveColor = kit::Color::Rgb(255, 0, 0);

class TMainForm : public TuForm {
 public:
  // `app` and `backdrop` may be null (the operator's preview has neither).
  TMainForm(kit::EventLoop& loop, SkinState& state, IMainFormApplication* app, IBackdropWindow* backdrop);

  std::string_view ClassName() const override { return "TMainForm"; }

  // False until the skin is loaded and the window is about to be shown.
  bool SkinLoaded = false;

  // Loads the skin, then hands the window to the application object and opens it.
  void FormCreate(const SkinLocation& skin);
  // Loads the skin from the launcher file and wires the controls. Never throws: a skin
  // that cannot be read leaves what was built so far (or the design-time look).
  void LoadFromSkinData(const SkinLocation& skin);
  // The same with the stored skin bytes at hand.
  void LoadFromSkinBytes(std::span<const std::uint8_t> stored, std::string_view key);

  // The bits per pixel of the display.
  int GetDisplayColorDepth();

  void DrawTreeItem(kit::TreeView& tree, const kit::TreeNode& node, kit::TreeItemDraw& draw);
  void TreeChanging(kit::TreeView& tree, kit::TreeNode* node, bool& allow);

  bool ClientAreaTakesMouse() const override { return false; }

 private:
  // Deciphers, inflates and reads the stored skin into this window (throws on failure).
  void ReadSkinComponents(std::span<const std::uint8_t> stored, std::string_view key);
  void LoadSteps(std::span<const std::uint8_t> stored, std::string_view key, bool have_skin);
  void CenterOnDesktop();
  void WireControls();
  void AlignBackdrop();
  void FollowWithBackdrop();
  void SetBackdropBounds();

  SkinState& state_;
  IMainFormApplication* app_;
  IBackdropWindow* backdrop_;
};

}  // namespace brevlin
