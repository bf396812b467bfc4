// TfrmDirChoose's drawn form: the heading, the offered folders, the deep search button
// (which turns into the stop button while the search runs), the folder browser button,
// the search progress line, OK (default) and Cancel. Every attempt to close asks the
// chooser first; during a search it cannot close at all. The search itself runs on the
// chooser's worker thread, its reports come back through the loop, so the form keeps
// painting and the stop button keeps working.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/dir_choose_view.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/list_box.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

class DirChooseForm : public kit::Window, public IDirChooseView {
 public:
  explicit DirChooseForm(kit::EventLoop& loop);
  ~DirChooseForm() override;

  // Asks for a folder where the system offers no folder browser of its own; the
  // default is the folder prompt (folder_prompt.h).
  std::function<std::optional<std::string>(std::string_view title)> BrowseHandler;

  // Connects the list and the buttons to `chooser` (ShowModal does it for its run) and
  // cuts them off again.
  void Attach(TfrmDirChoose& chooser);
  void Detach();

  kit::Label& caption_label() const { return *caption_; }
  kit::Label& search_label() const { return *search_; }
  kit::ListBox& dir_list() const { return *dirs_; }
  kit::Button& search_button() const { return *search_button_; }
  kit::Button& choose_button() const { return *choose_; }
  kit::Button& ok_button() const { return *ok_; }
  kit::Button& cancel_button() const { return *cancel_; }

  // IDirChooseView.
  void SetCaption(std::string_view text) override { caption_->SetCaption(std::string(text)); }
  void SetSearchStatus(std::string_view text) override { search_->SetCaption(std::string(text)); }
  void SetSearchButtonText(std::string_view text) override { search_button_->SetCaption(std::string(text)); }
  void SetButtonsEnabled(bool enabled) override;
  void ShowDirs(const std::vector<std::string>& dirs, int selected) override;
  bool ShowModal(TfrmDirChoose& chooser) override;
  std::optional<std::string> BrowseForFolder(std::string_view title) override;
  void ShowWarning(std::string_view caption, std::string_view text) override;
  void Post(std::function<void()> task) override { event_loop().Post(std::move(task)); }

 private:
  void TryClose(TfrmDirChoose& chooser, bool cancelling);

  kit::Label* caption_ = nullptr;
  kit::Label* search_ = nullptr;
  kit::ListBox* dirs_ = nullptr;
  kit::Button* search_button_ = nullptr;
  kit::Button* choose_ = nullptr;
  kit::Button* ok_ = nullptr;
  kit::Button* cancel_ = nullptr;
};

}  // namespace brevlin::forms
