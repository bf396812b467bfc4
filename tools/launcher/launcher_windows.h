// The launcher's modal windows on the kit: the questions and message boxes of the
// application object, the game-folder chooser's prompts, and the server views the login
// gate reads (the tree's node under the mouse, the combobox's selection).
#pragma once

#include <string_view>

#include "app/client_app.h"
#include "app/client_app_links.h"
#include "game/dir_choose_view.h"
#include "gate/gate_host.h"
#include "ui/kit/event_loop.h"

namespace brevlin {

class KitAppDialogs : public IAppDialogs {
 public:
  KitAppDialogs(kit::EventLoop& Loop, TuClientApp*& App) : FLoop(Loop), FApp(App) {}
  bool AskYesNo(std::string_view Caption, std::string_view Text) override;
  void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) override;
  // The account and settings dialogs come with the dialog windows; until they are part
  // of the program the openers only log that they are missing.
  void ShowNewAccount(const TServerInfo& ServerInfo, int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowChangePassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowGetBackPassword(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;
  void ShowGameSetting(int MainLeft, int MainTop, int MainWidth, int MainHeight) override;

 private:
  const kit::Window* Owner() const;
  kit::EventLoop& FLoop;
  TuClientApp*& FApp;
};

// The game-folder chooser without its window: the player cannot pick a folder, so a
// launcher outside a game folder ends (its warnings are still shown).
class PromptOnlyDirChooseView : public IDirChooseView {
 public:
  explicit PromptOnlyDirChooseView(kit::EventLoop& Loop) : FLoop(Loop) {}
  void SetCaption(std::string_view) override {}
  void SetSearchStatus(std::string_view) override {}
  void SetSearchButtonText(std::string_view) override {}
  void SetButtonsEnabled(bool) override {}
  void ShowDirs(const std::vector<std::string>&, int) override {}
  bool ShowModal(TfrmDirChoose&) override { return false; }
  std::optional<std::string> BrowseForFolder(std::string_view) override { return std::nullopt; }
  void ShowWarning(std::string_view Caption, std::string_view Text) override;
  void Post(std::function<void()> Task) override { FLoop.Post(std::move(Task)); }

 private:
  kit::EventLoop& FLoop;
};

// The server tree and combobox of the application object's main window.
class MainWindowServerViews : public IServerViews {
 public:
  explicit MainWindowServerViews(TuClientApp& App) : FApp(App) {}
  std::optional<TuCollectionItem*> TreeNodeAt(int X, int Y) override;
  TuCollectionItem* ComboboxSelection() override;

 private:
  TuClientApp& FApp;
};

}  // namespace brevlin
