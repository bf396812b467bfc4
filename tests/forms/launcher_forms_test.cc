// The launcher's dialog windows as the program joins them: each opener runs its own form
// modally over the main window, and the settings dialog's choice reaches the player's
// settings file only when it closes with OK.
#include "launcher_forms.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <functional>

#include "form_test_support.h"
#include "game/game_settings_file.h"
#include "model/server_info.h"
#include "support/temp_dir.h"

namespace brevlin::forms::testing {
namespace {

class QuietGateHost : public IGateHost {
 public:
  void Print(TMessageType, std::string_view) override {}
  void SetButtonsEnabled(bool) override {}
  bool CheckVer() const override { return false; }
  void ShowMessageBox(std::string_view, std::string_view, TMsgBoxIcon) override {}
};

class NoServerViews : public IServerViews {
 public:
  std::optional<TuCollectionItem*> TreeNodeAt(int, int) override { return std::nullopt; }
  TuCollectionItem* ComboboxSelection() override { return nullptr; }
};

class NoDrives : public IGameFolderSystem {
 public:
  std::vector<std::string> DriveList() override { return {}; }
  std::optional<std::uint64_t> FreeSpace(const std::string&) override { return std::nullopt; }
  std::string InstalledGamePath() override { return {}; }
  std::vector<std::string> Subfolders(const std::filesystem::path&) override { return {}; }
};

class LauncherFormsTest : public FormTest {
 protected:
  // Closes the top modal window with `key` once it shows, and keeps which window it was.
  void CloseTopWith(kit::Key key) {
    loop.Post([this, key] {
      closed = loop.TopModal();
      if (closed != nullptr) host.Key(Id(*closed), key);
    });
  }

  brevlin::testing::TempDir dir;
  asio::io_context io;
  QuietGateHost gate_host;
  NoServerViews views;
  LauncherState state;
  TGateSession gate{io, gate_host, views, state.Selected};
  NoDrives drives;
  GameFolderContext folders{state, dir.path() / "launcher", drives, nullptr};
  LauncherForms forms{{loop, clock, gate, folders, {"800x600", "1024x768"}, dir.path() / "settings.ini"}};
  kit::Window* closed = nullptr;
};

TEST_F(LauncherFormsTest, EachOpenerRunsItsOwnForm) {
  TServerInfo server;
  TGameSettings settings;
  const struct {
    const char* name;
    std::function<void()> open;
    kit::Window* form;
  } cases[] = {
      {"new account", [&] { forms.OpenNewAccount(*main, server); }, &forms.NewAccountWindow()},
      {"change password", [&] { forms.OpenChangePassword(*main); }, &forms.ChangePasswordWindow()},
      {"settings", [&] { forms.OpenGameSetting(*main, settings); }, &forms.SettingWindow()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    closed = nullptr;
    CloseTopWith(kit::Key::kEscape);
    c.open();
    EXPECT_EQ(closed, c.form);
    EXPECT_FALSE(c.form->showing());
  }
}

TEST_F(LauncherFormsTest, OnlyOkWritesTheSettingsFile) {
  const auto file = dir.path() / "settings.ini";
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TGameSettings settings;
    settings.ScreenWidth = 800;
    settings.ScreenHeight = 600;
    settings.VBlank = false;
    CloseTopWith(ok ? kit::Key::kEnter : kit::Key::kEscape);
    forms.OpenGameSetting(*main, settings);

    EXPECT_EQ(std::filesystem::exists(file), ok);
    if (!ok) continue;
    TGameSettings read;  // the defaults differ in size and vsync from what was chosen
    LoadGameSetting(read, file, {"800x600", "1024x768"});
    EXPECT_EQ(read, settings);
  }
}

}  // namespace
}  // namespace brevlin::forms::testing
