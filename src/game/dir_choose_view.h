// The small interface between the game-folder chooser's logic and its drawn form. The
// form implements it; tests fake it. Texts are UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

class TfrmDirChoose;

class IDirChooseView {
 public:
  virtual ~IDirChooseView() = default;
  virtual void SetCaption(std::string_view Text) = 0;       // the heading
  virtual void SetSearchStatus(std::string_view Text) = 0;  // the search progress label
  virtual void SetSearchButtonText(std::string_view Text) = 0;
  // The folder browser, OK and Cancel buttons.
  virtual void SetButtonsEnabled(bool Enabled) = 0;
  // The offered folders and the selected one (-1: none).
  virtual void ShowDirs(const std::vector<std::string>& Dirs, int Selected) = 0;
  // Shows the chooser modally; its list and buttons call `Chooser`, and every attempt to
  // close asks Chooser.FormCloseQuery first. True when it closed with OK.
  virtual bool ShowModal(TfrmDirChoose& Chooser) = 0;
  // The system's folder browser with this title; nothing when the player cancels.
  virtual std::optional<std::string> BrowseForFolder(std::string_view Title) = 0;
  // A modal message box with the warning icon.
  virtual void ShowWarning(std::string_view Caption, std::string_view Text) = 0;
  // Runs `Task` on the chooser's thread at its next turn. Safe from any thread.
  virtual void Post(std::function<void()> Task) = 0;
};

}  // namespace brevlin
