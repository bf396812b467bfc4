// brevlin-client-sim as a program: the launch record gives it the port, notices come out
// as JSON lines, bad input gets a one-line error.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "crypto/keys.h"
#include "game/client_launch_info.h"
#include "imagelib/library_synth.h"
#include "mini/local_server.h"
#include "mini_fixture.h"
#include "support/run_loop.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

// Runs a local server on its own loop thread and starts the sim as a separate process against it.
// The server answers every request it receives by broadcasting a merged-library notice for the
// requested file.
class ClientSimTest : public ::testing::Test {
 protected:
  ClientSimTest()
      : server_(io_, TLocalServerEvents{[this](std::unique_ptr<TMiniResRequest> r) {
                                          // The handler reaches server_ through this. It runs on
                                          // the loop thread, which SetUp starts only after
                                          // construction has finished.
                                          server_.BoardCastIdent(kNoticeLibraryMerged, r->FileName.Text());
                                        },
                                        {},
                                        {},
                                        {}}) {}

  void SetUp() override {
    // Port 0 lets the system pick a free port, and the tests read it back through server_.Port().
    ASSERT_TRUE(server_.Start("127.0.0.128", 0));
    // RunProcess holds the test thread until the sim exits, so the server has to keep answering
    // from this thread in the meantime.
    loop_ = std::thread([this] { io_.run(); });
  }

  // Releasing the guard lets run return once it is idle, and stop ends it even with work pending.
  // The join waits for the thread before the members it uses are destroyed.
  void TearDown() override {
    work_.reset();
    io_.stop();
    loop_.join();
  }

  // Builds a zeroed record with only the enable flag and the port set, then encrypts it into the
  // string that --launch-record takes.
  std::string LaunchRecord(bool enableMini, std::int32_t port) {
    std::vector<std::uint8_t> record(kClientLaunchInfoSize, 0);
    record[kLaunchEnableMiniOffset] = enableMini ? 1 : 0;
    // The port is copied as four bytes in the host's byte order.
    std::memcpy(record.data() + kLaunchLocalPortOffset, &port, sizeof port);
    return EncryptLaunchRecord(record.data(), record.size());
  }

  ProcessResult Sim(const std::vector<std::string>& args) {
    return RunProcess(BuildBinDir() / "brevlin-client-sim", args);
  }

  asio::io_context io_;
  // Without the guard, io_.run could return as soon as it had nothing to do, which would end the
  // loop thread before the sim connects.
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  TLocalServer server_;
  std::thread loop_;
};

// Expects one notice line carrying the client number and the server's answer, followed by a done
// line that counts one notice and one request.
TEST_F(ClientSimTest, TheLaunchRecordLeadsTheClientToTheServer) {
  const auto r = Sim({"--launch-record", LaunchRecord(true, server_.Port()), "--request", "part:Data/X.wzl:3",
                      "--notices", "1", "--quiet-ms", "20000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"client\":1,\"event\":\"notice\",\"file\":\"Data/X.wzl\",\"ident\":10006}\n"
            "{\"event\":\"done\",\"notices\":1,\"requests\":1}\n");
}

// With the enable flag cleared, the sim prints only mini-disabled, and the server never sees a
// connection.
TEST_F(ClientSimTest, WithoutTheMicroClientTheClientStaysAway) {
  const auto r = Sim({"--launch-record", LaunchRecord(false, server_.Port()), "--request", "part:Data/X.wzl:3"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "{\"event\":\"mini-disabled\"}\n");
  EXPECT_EQ(server_.ClientCount(), 0);
}

TEST_F(ClientSimTest, BadInputGetsOneLineAndAnExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"--request", "chunk:Data/X.wzl"},
       2,
       "brevlin-client-sim: --request \"chunk:Data/X.wzl\": expected part:LIB:INDEX, file:NAME or sound:NAME\n"},
      {{"--request", "part:Data/X.wzl:x"},
       2,
       "brevlin-client-sim: --request \"part:Data/X.wzl:x\": bad image index \"x\"\n"},
      {{"--want", "Data/X.wzl:0-9"}, 2, "brevlin-client-sim: --want needs --game-dir\n"},
      {{"--want", "Data/X.wzl:9-0"},
       2,
       "brevlin-client-sim: --want \"Data/X.wzl:9-0\": image range \"9-0\" runs backwards\n"},
      {{"--want", "Data/X.wzl:0-9", "--game-dir", "/nonexistent"},
       2,
       "brevlin-client-sim: --want needs the version package: no " +
           (std::filesystem::path("/nonexistent") / "Resource" / "MiniVer.dat").string() +
           " (start the launcher or mini-serve first, or give --package)\n"},
      {{"--load", "Data/X.wzl:0"}, 2, "brevlin-client-sim: --load \"Data/X.wzl:0\": a library needs images\n"},
      {{"--launch-record", "not a record"},
       2,
       "brevlin-client-sim: --launch-record: not a launch record of these keys (bad Base64 character)\n"},
  };
  // Each case is checked for its exit code, its exact error text when one is given, and the
  // program-name prefix. The value after the first flag labels any failure.
  for (const Case& c : cases) {
    const auto r = Sim(c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.args[1];
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_NE(r.err.find("brevlin-client-sim: "), std::string::npos) << c.args[1];
  }
}

// A game folder whose Data/X.wzl holds all its 300 images, with the version package the
// launcher keeps beside it.
class ClientSimFetchTest : public ClientSimTest {
 protected:
  // The package lists Data/X.wzl with 300 images and part ends at 99, 199 and 299, which matches
  // the synthesized file. It is sealed with the password pw.
  void SetUp() override {
    ClientSimTest::SetUp();
    std::filesystem::create_directories(game_ / "Data");
    std::filesystem::create_directories(game_ / "Resource");
    TSynthOptions o;
    o.Images = 300;
    SynthesizeLibrary(game_ / "Data" / "X.wzl", o);
    const auto package = Package({WzlLibrary("Data/X.wzl", 300, {99, 199, 299})}, {}, "pw");
    game_.Write("Resource/MiniVer.dat", std::string(package.begin(), package.end()));
  }

  // The fetch's output lines by event; the run under an address-space limit where the
  // build allows one, so a fetch that lays out every index of a huge range fails.
  std::pair<ProcessResult, std::map<std::string, nlohmann::json>> Fetch(const std::string& want) {
    const std::vector<std::string> args = {(BuildBinDir() / "brevlin-client-sim").string(),
                                           "--port",
                                           std::to_string(server_.Port()),
                                           "--want",
                                           want,
                                           "--game-dir",
                                           game_.path().string(),
                                           "--no-notices",
                                           "--timeout-ms",
                                           "20000"};
#ifdef _WIN32
    // No address-space limit to set here; a 32-bit process has only 2 GiB anyway.
    ProcessResult r = RunProcess(args.front(), {args.begin() + 1, args.end()});
#else
    // With sh -c, the sim's path becomes $0 and the remaining arguments become $@. ulimit -v
    // 2000000 caps virtual memory at about 2 GB before exec replaces the shell.
    std::vector<std::string> shell = {"-c",
                                      kSanitized ? "exec \"$0\" \"$@\"" : "ulimit -v 2000000 && exec \"$0\" \"$@\""};
    shell.insert(shell.end(), args.begin(), args.end());
    ProcessResult r = RunProcess("/bin/sh", shell);
#endif
    std::map<std::string, nlohmann::json> events;
    std::istringstream lines(r.out);
    // Lines are keyed by event name, so a later line with the same event replaces an earlier one.
    for (std::string line; std::getline(lines, line);) {
      // nlohmann::json::parse throws on any line that is not JSON, and that fails the test.
      const auto j = nlohmann::json::parse(line);
      events[j["event"].get<std::string>()] = j;
    }
    return {r, events};
  }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr bool kSanitized = true;  // sanitizers reserve terabytes of address space
#else
  static constexpr bool kSanitized = false;
#endif
  TempDir game_;
};

TEST_F(ClientSimFetchTest, ImagesTheLibraryDoesNotHaveAreNamedAndFailTheRun) {
  struct Case {
    std::string want;
    int code;
    std::size_t fetched;
    std::int64_t absent;
    nlohmann::json absentLine;  // null: none
  };
  // Counts follow from the library's 300 images, indices 0 to 299. For 0-400, 401 indices give 300
  // fetched and 101 absent. For 298-99999999, 298 and 299 are fetched and 99999999 - 300 + 1 =
  // 99999700 are absent.
  const Case cases[] = {
      {"Data/X.wzl:0-299", 0, 300, 0, nullptr},
      {"Data/X.wzl:0-400",
       1,
       300,
       101,
       {{"event", "absent"},
        {"library", "Data/X.wzl"},
        {"images", "300-400"},
        {"reason", "the library has 300 images"}}},
      // Nine digits of images: cut to the library before a single index is laid out.
      {"Data/X.wzl:298-99999999",
       1,
       2,
       99999700,
       {{"event", "absent"},
        {"library", "Data/X.wzl"},
        {"images", "300-99999999"},
        {"reason", "the library has 300 images"}}},
      {"Data/X.wzl:5,300",
       1,
       1,
       1,
       {{"event", "absent"}, {"library", "Data/X.wzl"}, {"images", "300"}, {"reason", "the library has 300 images"}}},
      {"Data/Y.wzl:0-5",
       1,
       0,
       6,
       {{"event", "absent"}, {"library", "Data/Y.wzl"}, {"images", "0-5"}, {"reason", "not in the version package"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const auto [r, events] = Fetch(c.want);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    ASSERT_TRUE(events.contains("fetched")) << r.out << r.err;
    const nlohmann::json& summary = events.at("fetched");
    EXPECT_EQ(summary["images"], c.fetched);
    // No case expects a missing image: each index is either fetched from the library or counted as
    // absent.
    EXPECT_EQ(summary["missing"], 0);
    EXPECT_EQ(summary["absent"], c.absent);
    if (c.absentLine.is_null()) {
      EXPECT_FALSE(events.contains("absent")) << r.out;
    } else {
      // When there is no absent line, null JSON stands in for it, so a failure prints the expected
      // line.
      EXPECT_EQ(events.contains("absent") ? events.at("absent") : nlohmann::json(), c.absentLine);
    }
  }
}

#ifndef _WIN32
// A client the launcher started, told to stay: after its image and the reload report it
// keeps its connection (a playing client) until the launcher closes it, and hears the
// notices meanwhile. The server here answers image parts only, as the launcher does.
TEST(ClientSimStayTest, AStayingClientKeepsItsConnectionUntilTheLauncherCloses) {
  asio::io_context io;
  int reloads = 0;
  // Reload reports are only counted here. Every other request gets the merged-library notice, as
  // in the fixture.
  TLocalServer server(io, TLocalServerEvents{[&](std::unique_ptr<TMiniResRequest> r) {
                                               if (r->_Type == rqReloaded) {
                                                 ++reloads;
                                               } else {
                                                 server.BoardCastIdent(kNoticeLibraryMerged, r->FileName.Text());
                                               }
                                             },
                                             {},
                                             {},
                                             {}});
  ASSERT_TRUE(server.Start("127.0.0.128", 0));

  TempDir game;
  std::filesystem::create_directories(game / "Data");
  TSynthOptions o;
  o.Images = 3;
  SynthesizeLibrary(game / "Data" / "X.wzl", o);
  const auto package = Package({WzlLibrary("Data/X.wzl", 3, {})}, {}, "pw");
  // The package sits at the top of the game folder, which is the folder the shell below enters
  // before starting the sim.
  game.Write("MiniVer.dat", std::string(package.begin(), package.end()));
  // This test has no fixture, so the record is built here the same way LaunchRecord does it.
  std::vector<std::uint8_t> record(kClientLaunchInfoSize, 0);
  record[kLaunchEnableMiniOffset] = 1;
  const std::int32_t port = server.Port();
  std::memcpy(record.data() + kLaunchLocalPortOffset, &port, sizeof port);

  ProcessResult result;
  // RunProcess holds its thread until the sim exits, so it runs here while the test thread turns
  // the loop.
  std::thread client([&] {
    // In the shell, $0 is the sim, $1 is the game folder to enter, and $2 is the encrypted record,
    // passed as the sim's only argument.
    result = RunProcess("/bin/sh", {"-c", "cd \"$1\" && BREVLIN_CLIENT_SIM_STAY=1 exec \"$0\" \"$2\"",
                                    (BuildBinDir() / "brevlin-client-sim").string(), game.path().string(),
                                    EncryptLaunchRecord(record.data(), record.size())});
  });
  // The reload is reported; a client that did not stay would now be gone, and would
  // never hear what follows.
  EXPECT_TRUE(RunUntil(
      io, [&] { return reloads > 0; }, std::chrono::seconds(30)));
  server.BoardCastIdent(kNoticeLauncherClosing);
  // Waiting for pending sends to reach zero means the closing notice has been sent before the
  // server stops.
  EXPECT_TRUE(RunUntil(io, [&] { return server.PendingSends() == 0; }));
  server.Stop();
  // The sim has to exit on its own after the closing notice, otherwise join keeps waiting.
  client.join();

  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> events;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line);
    // Each line becomes its event name, plus the ident when it has one, for example notice 10006.
    events.push_back(j["event"].get<std::string>() + (j.contains("ident") ? " " + j["ident"].dump() : ""));
  }
  // The merged notice and the fetched summary come first, followed by the closing broadcast as
  // ident 10020 and then the closed line.
  EXPECT_EQ(events, (std::vector<std::string>{"notice 10006", "fetched", "notice 10020", "closed"})) << result.out;
}
#endif

TEST_F(ClientSimTest, NoServerMeansExitCodeOne) {  // nothing listens on port 1
  // The port is given directly, so no launch record is needed. The failed connect gives exit code
  // 1 and an error event on stdout.
  const auto r = Sim({"--port", "1", "--request", "part:Data/X.wzl:3"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\"event\":\"error\""), std::string::npos);
}

}  // namespace
}  // namespace brevlin
