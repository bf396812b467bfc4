// What the main window offers to the server-info fill (FillServerLists): its web views,
// link buttons, server trees, server comboboxes and resolution comboboxes, each as a
// small interface the skin controls implement. The model items handed to the tree and
// the combobox stay owned by the server information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevlin {

class TServerItem;

// Which server-information page a link button opens (ukCustom keeps the skin's own).
enum TuURLKind : std::uint8_t { ukCustom = 0, ukHomePage = 1, ukPayPage = 2, ukContactPage = 3 };

class IWebBrowserControl {
 public:
  virtual ~IWebBrowserControl() = default;
  virtual void Navigate(const std::string& url) = 0;
};

class IURLButtonControl {
 public:
  virtual ~IURLButtonControl() = default;
  virtual TuURLKind URLKind() const = 0;
  virtual std::string URL() const = 0;
  virtual void SetURL(const std::string& url) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

// A tree of group nodes (top level) with server nodes under them.
class IServerTreeControl {
 public:
  virtual ~IServerTreeControl() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Clear() = 0;
  virtual std::size_t TopLevelCount() const = 0;
  virtual std::string TopLevelText(std::size_t index) const = 0;
  // Adds a top-level node and returns its index.
  virtual std::size_t AddTopLevel(const std::string& text) = 0;
  virtual void SetTopLevelImage(std::size_t index, int image) = 0;
  // Adds a child of top-level node `group` whose data is `item`; with an image, the
  // node's image and selected image are set to it.
  virtual void AddServer(std::size_t group, const std::string& text, const TServerItem* item,
                         std::optional<int> image) = 0;
  // Images in the tree's image list (0 without a list).
  virtual int ImageCount() const = 0;
  virtual void ExpandAll() = 0;
};

class IServerComboControl {
 public:
  virtual ~IServerComboControl() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Clear() = 0;
  virtual void Add(const std::string& text, const TServerItem* item) = 0;
  // Selects by program (not a player's choice); an index past the end selects nothing.
  virtual void SelectIndex(int index) = 0;
};

class IResolutionComboControl {
 public:
  virtual ~IResolutionComboControl() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::string& text) = 0;
  virtual void SelectIndex(int index) = 0;
};

// The main window's controls of each kind, in creation order.
class IServerListsView {
 public:
  virtual ~IServerListsView() = default;
  virtual std::vector<IWebBrowserControl*> WebBrowsers() = 0;
  virtual std::vector<IURLButtonControl*> URLButtons() = 0;
  virtual std::vector<IServerTreeControl*> ServerTrees() = 0;
  virtual std::vector<IServerComboControl*> ServerComboboxes() = 0;
  virtual std::vector<IResolutionComboControl*> ResolutionComboboxes() = 0;
};

}  // namespace brevlin
