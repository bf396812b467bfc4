#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/fresh_process.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace brevlin::platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::HttpReply;
using testing::HttpTestServer;

HttpReply Body(std::string body, int status = 200) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpOptions Quick() {
    HttpOptions o;
    o.SilenceTimeout = 300ms;
    return o;
  }
  HttpTestServer server_;
};

TEST_F(HttpClientTest, GetsTheBodyWithTheUserAgentAndNoCacheHeaders) {
  server_.Route("/a.txt?x=1", Body("hello\r\n\0world"s));
  HttpOptions o = Quick();
  o.UserAgent = "Mozilla/5.0 (test)";
  o.NoCache = true;
  std::string body = "old";
  EXPECT_EQ(HttpClient(o).Get(server_.Url("/a.txt?x=1"), body).Status, 200);
  EXPECT_EQ(body, "hello\r\n\0world"s);
  EXPECT_EQ(HttpClient(Quick()).Get(server_.Url("/a.txt?x=1"), body).Status, 200);

  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].headers["user-agent"], "Mozilla/5.0 (test)");
  EXPECT_EQ(requests[0].headers["cache-control"], "no-cache");
  EXPECT_EQ(requests[0].headers["pragma"], "no-cache");
  EXPECT_EQ(requests[1].headers.count("cache-control"), 0u);
  EXPECT_EQ(requests[1].headers.count("pragma"), 0u);
}

TEST_F(HttpClientTest, StatusFourHundredAndUpIsAnErrorExcept401And407) {
  struct Case {
    int status;
    bool error;
  };
  for (Case c : {Case{200, false},
                 {204, false},
                 {400, true},
                 {401, false},
                 {403, true},
                 {404, true},
                 {407, false},
                 {500, true},
                 {503, true}}) {
    std::string target = "/s" + std::to_string(c.status);
    server_.Route(target, Body("x", c.status));
    std::string body;
    if (c.error) {
      try {
        HttpClient(Quick()).Get(server_.Url(target), body);
        ADD_FAILURE() << c.status << " did not raise";
      } catch (const HttpStatusError& e) {
        EXPECT_EQ(e.Status(), c.status);
      }
    } else {
      EXPECT_EQ(HttpClient(Quick()).Get(server_.Url(target), body).Status, c.status);
    }
  }
}

TEST_F(HttpClientTest, FollowsRedirectionsOnHttpOnly) {
  HttpReply moved = Body("", 302);
  moved.headers = {{"Location", "/target"}};
  server_.Route("/moved", moved);
  server_.Route("/target", Body("arrived"));
  std::string body;
  EXPECT_EQ(HttpClient(Quick()).Get(server_.Url("/moved"), body).Status, 200);
  EXPECT_EQ(body, "arrived");

  HttpReply to_file = Body("", 302);
  to_file.headers = {{"Location", "file:///etc/hostname"}};
  server_.Route("/to-file", to_file);
  EXPECT_THROW(HttpClient(Quick()).Get(server_.Url("/to-file"), body), HttpTransferError);
  EXPECT_THROW(HttpClient(Quick()).Get("file:///etc/hostname", body), HttpTransferError);
}

TEST_F(HttpClientTest, SilenceAbandonsTheRequestAsStatus404) {
  HttpReply silent;
  silent.silent = true;
  server_.Route("/silent", silent);
  std::string body = "kept";
  auto started = std::chrono::steady_clock::now();
  try {
    HttpClient(Quick()).Get(server_.Url("/silent"), body);
    ADD_FAILURE() << "a silent server did not raise";
  } catch (const HttpStatusError& e) {
    EXPECT_EQ(e.Status(), 404);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);  // not before the silence timeout
  EXPECT_EQ(body, "kept");
}

TEST_F(HttpClientTest, TrafficKeepsASlowRequestAlive) {
  // Six pieces 100 ms apart: 600 ms in all, but never 300 ms without traffic.
  HttpReply slow = Body("abcdef");
  slow.chunk_size = 1;
  slow.chunk_pause = 100ms;
  slow.delay = 100ms;
  server_.Route("/slow", slow);
  std::vector<std::uint64_t> progress;
  std::optional<std::uint64_t> total;
  HttpOptions o = Quick();
  o.OnProgress = [&](std::uint64_t received, std::optional<std::uint64_t> all) {
    if (progress.empty() || progress.back() != received) progress.push_back(received);
    total = all;
  };
  std::string body;
  EXPECT_EQ(HttpClient(o).Get(server_.Url("/slow"), body).Status, 200);
  EXPECT_EQ(body, "abcdef");
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 6u);
  EXPECT_EQ(total, 6u);
}

TEST_F(HttpClientTest, NoUsableReplyIsATransferError) {
  HttpReply truncated = Body("0123456789");
  truncated.truncate_after = 4;
  server_.Route("/truncated", truncated);
  HttpReply hang_up;
  hang_up.close_without_reply = true;
  server_.Route("/hang-up", hang_up);
  std::string body;
  for (std::string url : {server_.Url("/truncated"), server_.Url("/hang-up"), testing::RefusedUrl("/x"),
                          std::string("http://"), std::string("/Resource/Ping")}) {
    EXPECT_THROW(HttpClient(Quick()).Get(url, body), HttpTransferError) << url;
  }
}

TEST_F(HttpClientTest, ABodyLongerThanAllowedIsRefused) {
  server_.Route("/big", Body(std::string(100000, 'x')));
  HttpOptions o = Quick();
  o.MaxBody = 99999;
  std::string body = "kept";
  EXPECT_THROW(HttpClient(o).Get(server_.Url("/big"), body), HttpTransferError);
  EXPECT_EQ(body, "kept");
  o.MaxBody = 100000;
  HttpClient(o).Get(server_.Url("/big"), body);
  EXPECT_EQ(body.size(), 100000u);
}

TEST_F(HttpClientTest, GetToFileWritesTheBodyAndRemovesTheFileOnFailure) {
  server_.Route("/file", Body("file body"));
  testing::TempDir dir;
  EXPECT_EQ(HttpClient(Quick()).GetToFile(server_.Url("/file"), dir / "out.bin").Status, 200);
  EXPECT_EQ(testing::ReadFile(dir / "out.bin"), "file body");

  EXPECT_THROW(HttpClient(Quick()).GetToFile(server_.Url("/missing"), dir / "out.bin"), HttpStatusError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  EXPECT_THROW(HttpClient(Quick()).GetToFile(server_.Url("/file"), dir / "no" / "such" / "folder"), HttpTransferError);
}

TEST_F(HttpClientTest, OneClientReusesItsConnectionAndRecoversFromAFailedRequest) {
  HttpReply part = Body(std::string(300000, 'p'));
  part.keep_alive = true;
  server_.Route("/p0", part);
  server_.Route("/p1", part);
  HttpReply cut = part;
  cut.truncate_after = 1000;
  server_.Route("/cut", cut);
  HttpReply last = Body("last");
  last.keep_alive = true;
  server_.Route("/last", last);

  HttpOptions o = Quick();
  o.UserAgent = "worker";
  HttpClient client(o);
  std::vector<std::uint8_t> bytes;
  client.Get(server_.Url("/p0"), bytes);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(300000, 'p'));
  std::string text;
  client.Get(server_.Url("/p1"), text);
  EXPECT_EQ(text, std::string(300000, 'p'));
  bytes.assign({1, 2, 3});
  EXPECT_THROW(client.Get(server_.Url("/cut"), bytes), HttpTransferError);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));  // a failed request leaves the body alone
  client.Get(server_.Url("/last"), text);
  EXPECT_EQ(text, "last");

  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_EQ(requests[1].connection, requests[2].connection);
  EXPECT_NE(requests[3].connection, requests[2].connection);  // the cut connection is not used again
  for (auto& r : requests) EXPECT_EQ(r.headers["user-agent"], "worker") << r.target;

  // Two clients never share a connection.
  HttpClient other(o);
  other.Get(server_.Url("/last"), text);
  EXPECT_NE(server_.Requests().back().connection, requests[3].connection);
}

class HttpWaitPumpTest : public HttpClientTest {
 protected:
  testing::FreshProcess process_;
};

TEST_F(HttpWaitPumpTest, TheMainThreadKeepsPumpingWhileItWaits) {
  HttpReply delayed = Body("late");
  delayed.delay = 200ms;
  server_.Route("/late", delayed);
  int pumps = 0;
  SetHttpWaitPump([&pumps] { ++pumps; });
  std::string body;
  HttpClient(Quick()).Get(server_.Url("/late"), body);
  EXPECT_EQ(body, "late");
  EXPECT_GE(pumps, 5);  // pumped every few milliseconds during 200 ms

  // A request on another thread never runs the main thread's pump.
  int before = pumps;
  std::thread worker([&] {
    std::string b;
    HttpClient(Quick()).Get(server_.Url("/late"), b);
  });
  worker.join();
  EXPECT_EQ(pumps, before);

  // Without a pump, nothing is called.
  SetHttpWaitPump({});
  HttpClient(Quick()).Get(server_.Url("/late"), body);
  EXPECT_EQ(pumps, before);
}

TEST_F(HttpWaitPumpTest, ARequestFromInsideThePumpDoesNotPumpAgain) {
  HttpReply delayed = Body("late");
  delayed.delay = 100ms;
  server_.Route("/late", delayed);
  server_.Route("/inner", delayed);
  int depth = 0;
  int deepest = 0;
  bool nested_done = false;
  SetHttpWaitPump([&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (!nested_done) {
      nested_done = true;
      std::string inner;
      HttpClient(Quick()).Get(server_.Url("/inner"), inner);
      EXPECT_EQ(inner, "late");
    }
    --depth;
  });
  std::string body;
  HttpClient(Quick()).Get(server_.Url("/late"), body);
  EXPECT_TRUE(nested_done);
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace brevlin::platform
