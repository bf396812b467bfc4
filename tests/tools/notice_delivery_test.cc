// The launcher's farewell to its game clients: the notice that it closes reaches a client
// before the local server shuts, and a client that cannot be written to does not keep
// the launcher from ending.
#include "notice_delivery.h"

#include <gtest/gtest.h>

#include "client_probe.h"
#include "mini/local_server.h"
#include "mini/mini_res_request.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using namespace std::chrono_literals;

TEST(NoticeDeliveryTest, TheClosingNoticeReachesEveryClientBeforeTheServerStops) {
  asio::io_context io;
  TLocalServer server(io, TLocalServerEvents{[](std::unique_ptr<TMiniResRequest>) {}, {}, {}, {}});
  ASSERT_TRUE(server.Start("127.0.0.128", 0));
  auto first = ConnectProbe(io, server.Port(), 1);
  auto second = ConnectProbe(io, server.Port(), 2);
  ASSERT_TRUE(RunUntil(io, [&] { return server.ClientCount() == 2; }));

  // As at the launcher's end: the loop has stopped, the notice is queued, the server goes.
  io.stop();
  server.BoardCastIdent(kNoticeLauncherClosing);
  EXPECT_TRUE(DeliverPendingNotices(
      io, [&] { return server.PendingSends(); }, 10s));
  server.Stop();

  io.restart();
  ASSERT_TRUE(RunUntil(io, [&] { return first->Closed && second->Closed; }));
  EXPECT_EQ(first->Count(kNoticeLauncherClosing, ""), 1u);
  EXPECT_EQ(second->Count(kNoticeLauncherClosing, ""), 1u);
}

TEST(NoticeDeliveryTest, NoticesThatCannotLeaveEndTheWaitAtTheLimit) {
  struct Case {
    const char* what;
    bool work_left;  // a handler that never lets the count drop is still pending
  };
  for (const Case& c : {Case{"nothing left to run", false}, Case{"a write that never ends", true}}) {
    asio::io_context io;
    asio::steady_timer never(io, std::chrono::hours(1));
    if (c.work_left) never.async_wait([](std::error_code) {});
    EXPECT_FALSE(DeliverPendingNotices(
        io, [] { return std::size_t{64}; }, 50ms))
        << c.what;
  }
}

TEST(NoticeDeliveryTest, NothingPendingReturnsAtOnceWithoutRunningTheLoop) {
  asio::io_context io;
  bool ran = false;
  asio::post(io, [&] { ran = true; });
  EXPECT_TRUE(DeliverPendingNotices(
      io, [] { return std::size_t{0}; }, 10s));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace brevlin
