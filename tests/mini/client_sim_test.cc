// brevlin-client-sim as a program: the launch record gives it the port, notices come out
// as JSON lines, bad input gets a one-line error.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include "crypto/keys.h"
#include "game/client_launch_info.h"
#include "mini/local_server.h"
#include "support/run_process.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

class ClientSimTest : public ::testing::Test {
 protected:
  ClientSimTest()
      : server_(io_, TLocalServerEvents{[this](std::unique_ptr<TMiniResRequest> r) {
                                          server_.BoardCastIdent(kNoticeLibraryMerged, r->FileName.Text());
                                        },
                                        {},
                                        {},
                                        {}}) {}

  void SetUp() override {
    ASSERT_TRUE(server_.Start("127.0.0.128", 0));
    loop_ = std::thread([this] { io_.run(); });
  }

  void TearDown() override {
    work_.reset();
    io_.stop();
    loop_.join();
  }

  std::string LaunchRecord(bool enableMini, std::int32_t port) {
    std::vector<std::uint8_t> record(kClientLaunchInfoSize, 0);
    record[kLaunchEnableMiniOffset] = enableMini ? 1 : 0;
    std::memcpy(record.data() + kLaunchLocalPortOffset, &port, sizeof port);
    return EncryptLaunchRecord(record.data(), record.size());
  }

  ProcessResult Sim(const std::vector<std::string>& args) {
    return RunProcess(BuildBinDir() / "brevlin-client-sim", args);
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  TLocalServer server_;
  std::thread loop_;
};

TEST_F(ClientSimTest, TheLaunchRecordLeadsTheClientToTheServer) {
  const auto r = Sim({"--launch-record", LaunchRecord(true, server_.Port()), "--request", "part:Data/X.wzl:3",
                      "--notices", "1", "--quiet-ms", "20000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"client\":1,\"event\":\"notice\",\"file\":\"Data/X.wzl\",\"ident\":10006}\n"
            "{\"event\":\"done\",\"notices\":1,\"requests\":1}\n");
}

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
       "brevlin-client-sim: bad request \"chunk:Data/X.wzl\" (part:LIB:INDEX, file:NAME or sound:NAME)\n"},
      {{"--request", "part:Data/X.wzl:x"}, 2, "brevlin-client-sim: bad image index \"x\"\n"},
      {{"--want", "Data/X.wzl:0-9"}, 2, "brevlin-client-sim: --want needs --game-dir\n"},
      {{"--launch-record", "not a record"}, 2, ""},
  };
  for (const Case& c : cases) {
    const auto r = Sim(c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.args[1];
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_NE(r.err.find("brevlin-client-sim: "), std::string::npos) << c.args[1];
  }
}

TEST_F(ClientSimTest, NoServerMeansExitCodeOne) {  // nothing listens on port 1
  const auto r = Sim({"--port", "1", "--request", "part:Data/X.wzl:3"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\"event\":\"error\""), std::string::npos);
}

}  // namespace
}  // namespace brevlin
