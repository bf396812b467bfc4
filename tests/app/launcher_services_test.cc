// The start-up steps made of the real modules, where they decide on their own: whether
// the launcher runs from the game folder, whether its file carries embedded files, and
// the game defaults the server information imposes.
#include "app/launcher_services.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <fstream>

#include "support/temp_dir.h"

namespace brevlin::testing {
namespace {

namespace fs = std::filesystem;

class LauncherServicesTest : public ::testing::Test {
 protected:
  TLauncherServices& Services(const fs::path& exe, TEmbeddedConfig config = {}) {
    services = std::make_unique<TLauncherServices>(state, manager, LauncherServicesSettings{exe, config, {}, {}});
    return *services;
  }

  TempDir dir;
  asio::io_context io;
  TDownLoaderManager manager{io, TMiniServiceOptions{}};
  LauncherState state;
  std::unique_ptr<TLauncherServices> services;
};

TEST_F(LauncherServicesTest, TheGameFolderIsTheLaunchersOwnFolderOnly) {
  const fs::path game = dir.path() / "game";
  const struct {
    fs::path exe;
    bool in_game_folder;
  } cases[] = {
      {game / "brevlin", true},
      {dir.path() / "brevlin", false},
      {game / "sub" / "brevlin", false},
      {dir.path() / "gamex" / "brevlin", false},
  };
  state.HomePath = game / "";  // the game folder always ends with a separator
  for (const auto& c : cases) {
    EXPECT_EQ(Services(c.exe).LauncherInGameFolder(), c.in_game_folder) << c.exe;
  }
}

TEST_F(LauncherServicesTest, EmbeddedFilesAreLookedForInTheLaunchersOwnFile) {
  const fs::path exe = dir.path() / "brevlin";
  std::ofstream(exe, std::ios::binary) << std::string(5000, 'x');
  TEmbeddedConfig config;
  config.SkinOffset = 1000;
  config.SkinSize = 500;  // 3,500 bytes after the skin: more than the trailer
  EXPECT_TRUE(Services(exe, config).HasEmbeddedFiles());
  EXPECT_FALSE(Services(dir.path() / "missing", config).HasEmbeddedFiles()) << "a file that cannot be read";
}

TEST_F(LauncherServicesTest, ImposedDisplayValuesReplaceThePlayersAndAMissingSizeKeepsIt) {
  state.Game = {true, false, false, true, 800, 600};
  Services(dir.path() / "brevlin").SetGameDefaults({false, true, true, std::nullopt});
  EXPECT_EQ(state.Game, (TGameSettings{false, true, true, true, 800, 600}));
  services->SetGameDefaults({true, false, true, std::pair(1024, 768)});
  EXPECT_EQ(state.Game, (TGameSettings{true, false, true, true, 1024, 768}));
}

}  // namespace
}  // namespace brevlin::testing
