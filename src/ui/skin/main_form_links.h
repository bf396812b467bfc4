// What the main window connects its controls to when the skin is loaded: the
// application object's list handlers and the backdrop window under it. Both live on
// higher levels (or in another folder of this level) and implement these interfaces.
#pragma once

namespace brevlin {

namespace kit {
class ComboBox;
class TreeNode;
struct MouseEvent;
}  // namespace kit

class TMainForm;
class TuTreeView;

class IMainFormApplication {
 public:
  virtual ~IMainFormApplication() = default;
  // The main window, once its skin is loaded; then the start-up timer is armed.
  virtual void SetMainForm(TMainForm* form) = 0;
  virtual void Open() = 0;
  // True while the start-up checks run; the server tree keeps its selection meanwhile.
  virtual bool CheckVer() const = 0;
  // The server tree the skin created (the last one wired when a skin has several).
  virtual void SetTreeView(TuTreeView* tree) = 0;
  virtual void TreeChangeNode(TuTreeView& tree, kit::TreeNode* node) = 0;
  virtual void TreeMouseDown(TuTreeView& tree, const kit::MouseEvent& ev) = 0;
  virtual void ServerComboboxChange(kit::ComboBox& combo) = 0;
  virtual void FPLOnChange(kit::ComboBox& combo) = 0;
};

// The layered window that lies under the main window and carries the soft-edged images.
class IBackdropWindow {
 public:
  virtual ~IBackdropWindow() = default;
  virtual void SetLeft(int v) = 0;
  virtual void SetTop(int v) = 0;
  virtual void SetWidth(int v) = 0;
  virtual void SetHeight(int v) = 0;
  // Places the main window on the backdrop and brings it to the front.
  virtual void AlginMainForm() = 0;
  // Renders the backdrop again.
  virtual void UpdateForm() = 0;
};

}  // namespace brevlin
