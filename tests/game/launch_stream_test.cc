// The whole road: the start button writes this build's brevlin-client-sim into the game
// folder and starts it with the launch record alone; the client finds the launcher's
// local resource server through the record and streams one image into the game folder.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "app/mini_resource_service.h"
#include "fakes.h"
#include "game/game_launcher.h"
#include "imagelib/library_file.h"
#include "mini/mini_fixture.h"
#include "support/http_test_server.h"
#include "support/run_loop.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

TEST(LaunchStream, AStartedClientStreamsAnImageUsingOnlyItsRecord) {
  TempDir home, launcherFolder;
  const auto package = Package({WzlLibrary("Data/Big.wzl", 30, {9, 19, 29})}, {}, "pw");
  home.Write("Resource/MiniVer.dat", std::string(package.begin(), package.end()));
  HttpTestServer site;
  const auto part = PartFile(PartBlocks(0, 9));
  site.Route("/Data/Big/Big.wzl0", {.body = std::string(part.begin(), part.end())});

  asio::io_context io;
  TMiniServiceOptions options;
  options.HomeFolder = home.path();
  options.Fetchers = MakeHttpResourceFetcher;
  options.Address = "127.0.0.128";
  options.Port = 0;  // any free port: the record carries it
  TDownLoaderManager manager(io, options);
  manager.SetResURL(site.Url("/"));
  manager.SetPassWord("pw");
  manager.StartWork(2, 1);
  TMiniResourceService service(manager);

  LauncherState state;
  state.HomePath = home.path() / "";
  state.Selected = {"一区", "key", "127.0.0.1", 7000};
  TServerInfo info;
  info.SetEnabledMini(true);
  info.SetClientFileName("brevlin-client-sim");
  info.SetMaxClient(1);
  info.SetResFolder("");  // the default, "Resource\\"
  FakeLaunchHost host;
  TGameLauncher launcher(state, info, host, service, {launcherFolder.path(), {}, {}});

  launcher.StartGame();
  ASSERT_TRUE(host.prints.empty()) << host.prints[0].second;
  ASSERT_EQ(state.ClientProcessList.size(), 1u);
  EXPECT_TRUE(manager.SocketStart());
  EXPECT_TRUE(manager.IsResVerFileRead());

  // The backdrop's timer keeps watching while the loop serves the client.
  ASSERT_TRUE(RunUntil(
      io,
      [&] {
        launcher.WatchClients();
        return state.ClientProcessList.empty();
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(site.RequestCount("/Data/Big/Big.wzl0"), 1u);
  TLibraryFile library(home / "Data" / "Big.wzl", KeySet::Builtin().image_record);
  EXPECT_GT(library.Entry(0), 0);
  EXPECT_EQ(host.events, (std::vector<std::string>{"minimize", "hide", "show"}));
}

}  // namespace
}  // namespace brevlin
