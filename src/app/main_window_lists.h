// The main window's controls as the server-info fill sees them: each skin control of a
// list kind behind the small interface that FillServerLists writes through.
#pragma once

#include <memory>
#include <vector>

#include "app/server_lists_view.h"

namespace brevlin {

class TMainForm;

class MainWindowLists : public IServerListsView {
 public:
  // Collects the controls the skin made, in creation order; the form must outlive this.
  explicit MainWindowLists(TMainForm& form);
  ~MainWindowLists() override;

  std::vector<IWebBrowserControl*> WebBrowsers() override { return Raw(browsers_); }
  std::vector<IURLButtonControl*> URLButtons() override { return Raw(buttons_); }
  std::vector<IServerTreeControl*> ServerTrees() override { return Raw(trees_); }
  std::vector<IServerComboControl*> ServerComboboxes() override { return Raw(servers_); }
  std::vector<IResolutionComboControl*> ResolutionComboboxes() override { return Raw(sizes_); }

 private:
  template <class T>
  static std::vector<T*> Raw(const std::vector<std::unique_ptr<T>>& all) {
    std::vector<T*> out;
    for (const auto& p : all) out.push_back(p.get());
    return out;
  }

  std::vector<std::unique_ptr<IWebBrowserControl>> browsers_;
  std::vector<std::unique_ptr<IURLButtonControl>> buttons_;
  std::vector<std::unique_ptr<IServerTreeControl>> trees_;
  std::vector<std::unique_ptr<IServerComboControl>> servers_;
  std::vector<std::unique_ptr<IResolutionComboControl>> sizes_;
};

}  // namespace brevlin
