#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/fresh_process.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"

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

// Only the silence tests shorten the silence timeout; every other request gets one no
// loaded machine can reach, so a slow scheduler never turns a good reply into a 404.
constexpr auto kShortSilence = 300ms;
constexpr auto kPatientSilence = 30s;

class HttpClientTest : public ::testing::Test {
 protected:
  static HttpOptions Patient() {
    HttpOptions o;
    o.SilenceTimeout = kPatientSilence;
    return o;
  }
  HttpTestServer server_;
};

TEST_F(HttpClientTest, GetsTheBodyWithTheUserAgentAndNoCacheHeaders) {
  server_.Route("/a.txt?x=1", Body("hello\r\n\0world"s));
  HttpOptions o = Patient();
  o.UserAgent = "Mozilla/5.0 (test)";
  o.NoCache = true;
  std::string body = "old";
  EXPECT_EQ(HttpClient(o).Get(server_.Url("/a.txt?x=1"), body).Status, 200);
  EXPECT_EQ(body, "hello\r\n\0world"s);
  EXPECT_EQ(HttpClient(Patient()).Get(server_.Url("/a.txt?x=1"), body).Status, 200);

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
        HttpClient(Patient()).Get(server_.Url(target), body);
        ADD_FAILURE() << c.status << " did not raise";
      } catch (const HttpStatusError& e) {
        EXPECT_EQ(e.Status(), c.status);
      }
    } else {
      EXPECT_EQ(HttpClient(Patient()).Get(server_.Url(target), body).Status, c.status);
    }
  }
}

TEST_F(HttpClientTest, FollowsRedirectionsOnHttpOnly) {
  HttpReply moved = Body("", 302);
  moved.headers = {{"Location", "/target"}};
  server_.Route("/moved", moved);
  server_.Route("/target", Body("arrived"));
  std::string body;
  EXPECT_EQ(HttpClient(Patient()).Get(server_.Url("/moved"), body).Status, 200);
  EXPECT_EQ(body, "arrived");

  HttpReply to_file = Body("", 302);
  to_file.headers = {{"Location", "file:///etc/hostname"}};
  server_.Route("/to-file", to_file);
  EXPECT_THROW(HttpClient(Patient()).Get(server_.Url("/to-file"), body), HttpTransferError);
  EXPECT_THROW(HttpClient(Patient()).Get("file:///etc/hostname", body), HttpTransferError);
}

TEST_F(HttpClientTest, ARedirectionTargetIsReadAgainstTheAddressThatSentIt) {
  server_.Route("/dir/target?q=1", Body("arrived"));
  const std::string authority = "127.0.0.1:" + std::to_string(server_.Port());
  for (const std::string& location :
       {"/dir/target?q=1"s, "target?q=1"s, "./target?q=1"s, "../dir/./target?q=1"s, "/x/../dir/target?q=1"s,
        "http://" + authority + "/dir/target?q=1", "//" + authority + "/dir/target?q=1"}) {
    HttpReply moved = Body("", 301);
    moved.headers = {{"Location", location}};
    server_.Route("/dir/moved?from=x/y", moved);
    std::string body;
    SCOPED_TRACE(location);
    EXPECT_EQ(HttpClient(Patient()).Get(server_.Url("/dir/moved?from=x/y"), body).Status, 200);
    EXPECT_EQ(body, "arrived");
  }
  EXPECT_EQ(server_.RequestCount("/dir/target?q=1"), 7u);
}

TEST_F(HttpClientTest, FollowsAtMostTenRedirections) {
  // /hop/N sends the client on to /hop/N+1; /hop/12 answers.
  for (int n = 0; n < 12; ++n) {
    HttpReply hop = Body("", 302);
    hop.headers = {{"Location", "/hop/" + std::to_string(n + 1)}};
    server_.Route("/hop/" + std::to_string(n), hop);
  }
  server_.Route("/hop/12", Body("end"));
  HttpReply loop = Body("", 302);
  loop.headers = {{"Location", "/loop"}};
  server_.Route("/loop", loop);

  std::string body;
  EXPECT_EQ(HttpClient(Patient()).Get(server_.Url("/hop/2"), body).Status, 200);  // ten redirections
  EXPECT_EQ(body, "end");
  body = "kept";
  EXPECT_THROW(HttpClient(Patient()).Get(server_.Url("/hop/1"), body), HttpTransferError);  // eleven
  EXPECT_EQ(body, "kept");
  EXPECT_EQ(server_.RequestCount("/hop/12"), 1u);
  EXPECT_THROW(HttpClient(Patient()).Get(server_.Url("/loop"), body), HttpTransferError);
  EXPECT_EQ(server_.RequestCount("/loop"), 11u);  // the request and ten redirections, then it gives up
}

TEST_F(HttpClientTest, SilenceAbandonsTheRequestAsStatus404) {
  HttpReply silent;
  silent.silent = true;
  server_.Route("/silent", silent);
  std::string body = "kept";
  HttpOptions o;
  o.SilenceTimeout = kShortSilence;
  auto started = std::chrono::steady_clock::now();
  try {
    HttpClient(o).Get(server_.Url("/silent"), body);
    ADD_FAILURE() << "a silent server did not raise";
  } catch (const HttpStatusError& e) {
    EXPECT_EQ(e.Status(), 404);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, kShortSilence);  // not before the silence timeout
  EXPECT_EQ(body, "kept");
}

TEST_F(HttpClientTest, TrafficKeepsASlowRequestAlive) {
  // Thirty pieces 50 ms apart: longer in all than the silence timeout, yet a gap would
  // have to stretch twentyfold on a busy machine before the request looked silent.
  const std::string text(30, 's');
  HttpReply slow = Body(text);
  slow.chunk_size = 1;
  slow.chunk_pause = 50ms;
  server_.Route("/slow", slow);
  std::vector<std::uint64_t> progress;
  std::optional<std::uint64_t> total;
  HttpOptions o;
  o.SilenceTimeout = 1s;
  o.OnProgress = [&](std::uint64_t received, std::optional<std::uint64_t> all) {
    if (progress.empty() || progress.back() != received) progress.push_back(received);
    total = all;
  };
  std::string body;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpClient(o).Get(server_.Url("/slow"), body).Status, 200);
  EXPECT_GT(std::chrono::steady_clock::now() - started, o.SilenceTimeout);
  EXPECT_EQ(body, text);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), text.size());
  EXPECT_EQ(total, text.size());
}

// Sets `flag` from a helper thread once `arrived` is set (or after a long while), and
// remembers when.
class AbortWhenArrived {
 public:
  AbortWhenArrived(const std::atomic<bool>& arrived, std::atomic<bool>& flag)
      : thread_([&arrived, &flag, this] {
          const auto give_up = std::chrono::steady_clock::now() + 20s;
          while (!arrived && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
          aborted_at_ = std::chrono::steady_clock::now();
          flag = true;
        }) {}
  ~AbortWhenArrived() { Join(); }
  AbortWhenArrived(const AbortWhenArrived&) = delete;
  AbortWhenArrived& operator=(const AbortWhenArrived&) = delete;

  std::chrono::steady_clock::time_point Join() {
    if (thread_.joinable()) thread_.join();
    return aborted_at_;
  }

 private:
  std::chrono::steady_clock::time_point aborted_at_;
  std::thread thread_;
};

TEST_F(HttpClientTest, TheAbortFlagStopsARunningRequestPromptlyAndEveryLaterOne) {
  // Neither reply would end by itself before the patient silence timeout.
  HttpReply silent;
  silent.silent = true;
  silent.silent_for = 120s;
  HttpReply trickle = Body(std::string(60, 't'));
  trickle.chunk_size = 1;
  trickle.chunk_pause = 200ms;
  for (auto& [target, reply] : {std::pair{"/silent"s, silent}, std::pair{"/trickle"s, trickle}}) {
    SCOPED_TRACE(target);
    std::atomic<bool> arrived{false};
    HttpReply signalled = reply;
    signalled.on_request = [&arrived] { arrived = true; };
    server_.Route(target, signalled);
    std::atomic<bool> abort{false};
    HttpOptions o = Patient();
    o.Abort = &abort;
    HttpClient client(o);
    std::string body = "kept";
    AbortWhenArrived helper(arrived, abort);
    EXPECT_THROW(client.Get(server_.Url(target), body), HttpTransferError);
    const auto returned = std::chrono::steady_clock::now();
    const auto aborted_at = helper.Join();
    EXPECT_TRUE(arrived);
    // Promised within a tenth of a second; the bound leaves room for a loaded machine
    // and still lies far below the silence timeout the request would otherwise hit.
    EXPECT_LT(returned - aborted_at, 5s);
    EXPECT_EQ(body, "kept");

    // Once set, the flag refuses later requests before they reach the server.
    server_.Route("/after", Body("never"));
    EXPECT_THROW(client.Get(server_.Url("/after"), body), HttpTransferError);
    testing::TempDir dir;
    EXPECT_THROW(HttpClient(o).GetToFile(server_.Url("/after"), dir / "after.bin"), HttpTransferError);
    EXPECT_FALSE(std::filesystem::exists(dir / "after.bin"));
    EXPECT_EQ(server_.RequestCount("/after"), 0u);
  }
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
    EXPECT_THROW(HttpClient(Patient()).Get(url, body), HttpTransferError) << url;
  }
}

TEST_F(HttpClientTest, ABodyLongerThanAllowedIsRefused) {
  server_.Route("/big", Body(std::string(100000, 'x')));
  HttpOptions o = Patient();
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
  EXPECT_EQ(HttpClient(Patient()).GetToFile(server_.Url("/file"), dir / "out.bin").Status, 200);
  EXPECT_EQ(testing::ReadFile(dir / "out.bin"), "file body");
  // A name outside the ANSI code page (Windows opens files by their wide name).
  const std::filesystem::path wide = dir.path() / std::filesystem::path(u8"\u00d6l-\u4e2d\u6587.bin");
  EXPECT_EQ(HttpClient(Patient()).GetToFile(server_.Url("/file"), wide).Status, 200);
  EXPECT_EQ(testing::ReadFile(wide), "file body");

  EXPECT_THROW(HttpClient(Patient()).GetToFile(server_.Url("/missing"), dir / "out.bin"), HttpStatusError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  EXPECT_THROW(HttpClient(Patient()).GetToFile(server_.Url("/file"), dir / "no" / "such" / "folder"),
               HttpTransferError);
}

// A download cut short keeps its bytes; the next try asks for the rest and appends a 206
// reply, or starts over on a 200 (a server that ignores ranges), and progress counts
// bytes of the whole file in both cases.
TEST_F(HttpClientTest, GetToFileFromResumesWithARangeOrStartsOverWhenTheRangeIsIgnored) {
  struct Case {
    int status;
    std::string second_body;
    std::string expected;
    std::uint64_t first_progress;
  };
  for (const Case& c : {Case{206, "456789", "0123456789", 4}, Case{200, "ABCDEFGHIJ", "ABCDEFGHIJ", 0}}) {
    HttpTestServer server;
    HttpReply cut = Body("0123456789");
    cut.truncate_after = 4;
    server.Route("/f", cut);
    testing::TempDir dir;
    std::vector<std::uint64_t> seen;
    HttpOptions o = Patient();
    o.OnProgress = [&](std::uint64_t received, std::optional<std::uint64_t>) { seen.push_back(received); };
    HttpClient client(o);
    EXPECT_THROW(client.GetToFileFrom(server.Url("/f"), dir / "f.bin", 0), HttpTransferError);
    ASSERT_EQ(testing::ReadFile(dir / "f.bin"), "0123");

    server.Route("/f", Body(c.second_body, c.status));
    seen.clear();
    EXPECT_EQ(client.GetToFileFrom(server.Url("/f"), dir / "f.bin", 4).Status, c.status);
    EXPECT_EQ(testing::ReadFile(dir / "f.bin"), c.expected) << c.status;
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("range"), 0u);
    EXPECT_EQ(requests[1].headers["range"], "bytes=4-");
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), c.first_progress);
    EXPECT_EQ(seen.back(), 10u);
  }
}

TEST_F(HttpClientTest, GetToFileFromRefusesAnOffsetPastTheFileEnd) {
  server_.Route("/f", Body("0123456789"));
  testing::TempDir dir;
  dir.Write("f.bin", "01");
  EXPECT_THROW(HttpClient(Patient()).GetToFileFrom(server_.Url("/f"), dir / "f.bin", 5), HttpTransferError);
  EXPECT_EQ(testing::ReadFile(dir / "f.bin"), "01");
  EXPECT_EQ(server_.RequestCount("/f"), 0u);
}

// A reply to a resumed request that is not the file (416 when the file changed on the
// server, 404, 500; and the replies that count as answers: 401 and 407 asking for a login,
// a redirection without a target) leaves the bytes already fetched as they are: its body
// is an error page, not the file.
TEST_F(HttpClientTest, GetToFileFromKeepsThePartialFileOnAReplyThatIsNotTheFile) {
  struct Case {
    int status;
    bool error;
  };
  for (Case c : {Case{416, true}, {404, true}, {500, true}, {401, false}, {407, false}, {302, false}}) {
    server_.Route("/f", Body("<html>error page</html>", c.status));
    testing::TempDir dir;
    dir.Write("f.bin", "0123");
    if (c.error) {
      EXPECT_THROW(HttpClient(Patient()).GetToFileFrom(server_.Url("/f"), dir / "f.bin", 4), HttpStatusError);
    } else {
      EXPECT_EQ(HttpClient(Patient()).GetToFileFrom(server_.Url("/f"), dir / "f.bin", 4).Status, c.status);
    }
    EXPECT_EQ(testing::ReadFile(dir / "f.bin"), "0123") << c.status;
  }
}

// A 200 reply with an empty body says the resource is empty now: the file is emptied too.
// A 206 reply without bytes adds nothing to what is there.
TEST_F(HttpClientTest, GetToFileFromWithAnEmptyReplyEmptiesTheFileOnlyWhenTheRangeIsIgnored) {
  struct Case {
    int status;
    std::string expected;
  };
  for (const Case& c : {Case{200, ""}, Case{206, "0123"}}) {
    server_.Route("/f", Body("", c.status));
    testing::TempDir dir;
    dir.Write("f.bin", "0123456");
    EXPECT_EQ(HttpClient(Patient()).GetToFileFrom(server_.Url("/f"), dir / "f.bin", 4).Status, c.status);
    EXPECT_EQ(testing::ReadFile(dir / "f.bin"), c.expected) << c.status;
  }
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

  HttpOptions o = Patient();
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

  // Two clients never share a connection. Wine's WinHTTP pools idle connections for the
  // whole process (Windows' keeps a pool per session), so there the other client may take
  // up the idle one; it still never serves two requests at once.
  HttpClient other(o);
  other.Get(server_.Url("/last"), text);
  if (!testing::UnderWine()) {
    EXPECT_NE(server_.Requests().back().connection, requests[3].connection);
  }
}

class HttpWaitPumpTest : public HttpClientTest {
 protected:
  testing::FreshProcess process_;
};

// Opened once; waiting on it ends when it is open or after a bound.
class Latch {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitOpen(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST_F(HttpWaitPumpTest, TheMainThreadKeepsPumpingWhileItWaits) {
  // The server holds its reply until the pump has run three times: the request can only
  // end early because the client pumped while it waited, however slow the machine is.
  Latch pumped_enough;
  HttpReply held = Body("held");
  held.on_request = [&pumped_enough] { pumped_enough.WaitOpen(20s); };
  server_.Route("/held", held);
  std::atomic<int> pumps = 0;
  SetHttpWaitPump([&] {
    if (++pumps == 3) pumped_enough.Open();
  });
  std::string body;
  HttpClient(Patient()).Get(server_.Url("/held"), body);
  EXPECT_EQ(body, "held");
  EXPECT_GE(pumps, 3);

  // A request on another thread never runs the main thread's pump.
  HttpReply delayed = Body("late");
  delayed.delay = 100ms;
  server_.Route("/late", delayed);
  const int before = pumps;
  std::string worker_body, worker_error;
  std::thread worker([&] {
    try {
      HttpClient(Patient()).Get(server_.Url("/late"), worker_body);
    } catch (const std::exception& e) {
      worker_error = e.what();  // reported below: an escaping exception would end every test
    }
  });
  worker.join();
  EXPECT_EQ(worker_error, "");
  EXPECT_EQ(worker_body, "late");
  EXPECT_EQ(pumps, before);

  // Without a pump, nothing is called.
  SetHttpWaitPump({});
  HttpClient(Patient()).Get(server_.Url("/late"), body);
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
      HttpClient(Patient()).Get(server_.Url("/inner"), inner);
      EXPECT_EQ(inner, "late");
    }
    --depth;
  });
  std::string body;
  HttpClient(Patient()).Get(server_.Url("/late"), body);
  EXPECT_TRUE(nested_done);
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace brevlin::platform
