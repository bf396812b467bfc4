// The tools that listen (brevlin-pack mini-serve, brevlin-gate-sim) as an operator starts
// them: errors name the port or the option they are about.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "pack_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ProcessResult;

TEST(BusyPort, EveryListeningToolSaysThePortIsTakenAndSuggestsPortZero) {
  asio::io_context io;
  // The acceptor holds the port for the whole test, so each tool finds it taken.
  asio::ip::tcp::acceptor taken(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::string port = std::to_string(taken.local_endpoint().port());
  testing::TempDir dir;
  struct Case {
    std::filesystem::path program;
    std::vector<std::string> args;
  };
  // Both tools are started in turn on the same taken port.
  for (const Case& c : {Case{testing::BuildBinDir() / "brevlin-pack",
                             {"mini-serve", "--site", "http://127.0.0.1:1/", "--password", "pw", "--home",
                              (dir / "game").string(), "--address", "127.0.0.1", "--port", port}},
                        Case{testing::BuildBinDir() / "brevlin-gate-sim", {"--bind", "127.0.0.1", "--port", port}}}) {
    SCOPED_TRACE(c.program.filename().string());
    const ProcessResult r = testing::RunProcess(c.program, c.args);
    // Exit code 1 means the tool refused to start.
    EXPECT_EQ(r.exit_code, 1);
    // The first newline must also be the last character, so the error is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // rfind with position 0 returns 0 only when the text starts with the message, so the check is
    // a prefix test.
    EXPECT_EQ(r.err.rfind(c.program.filename().string() + ": cannot listen on 127.0.0.1:" + port +
                              ": the port is in use (another program listens there); --port 0 picks a free one",
                          0),
              0u)
        << r.err;
  }
}

TEST(GateSimOptions, ABadReplyRuleNamesTheOptionAndTheRule) {
  const ProcessResult r =
      testing::RunProcess(testing::BuildBinDir() / "brevlin-gate-sim", {"--port", "0", "--reply", "2002=abc"});
  EXPECT_EQ(r.exit_code, 1);
  // The whole error must match exactly: tool name, option, the quoted rule, and the offending
  // part.
  EXPECT_EQ(r.err, "brevlin-gate-sim: --reply \"2002=abc\": bad reply message number \"abc\"\n");
  EXPECT_EQ(r.out, "") << "refused before it listens";
}

}  // namespace
}  // namespace brevlin
