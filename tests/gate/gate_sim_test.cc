// brevlin-gate-sim's server on its own: reply rules, the in-memory accounts and the
// connection behaviours, seen by a plain TCP client that writes frames by hand.
#include <gtest/gtest.h>

#include <chrono>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "base/frame.h"
#include "base/msg_encoding.h"
#include "gate/user_entry.h"
#include "gate_sim.h"
#include "platform/codepage.h"
#include "support/run_loop.h"

namespace brevlin::gatesim {
namespace {

using namespace std::chrono_literals;
using json = Json;

// ParseReplyRule reads "request=reply". A reply is "msgid:status" with optional text after the
// second colon, so "508:0:a:b" keeps "a:b" whole. "none" means no reply, "connect" selects
// kOnConnect, and "raw:" sends its text as given.
TEST(GateSimRules, ParseTheCommandLineForms) {
  ReplyRule r = ParseReplyRule("2003=507:-1");
  EXPECT_EQ(r.request, 2003);
  ASSERT_EQ(r.replies.size(), 1u);
  EXPECT_EQ(r.replies[0].msgid, 507);
  EXPECT_EQ(r.replies[0].status, -1);

  r = ParseReplyRule("2010=508:0:a:b");
  EXPECT_EQ(r.replies[0].text, "a:b");
  EXPECT_EQ(ParseReplyRule("2002=none").replies.size(), 0u);
  r = ParseReplyRule("connect=raw:#!");
  EXPECT_EQ(r.request, kOnConnect);
  EXPECT_TRUE(r.replies[0].raw);
  EXPECT_EQ(r.replies[0].Wire(), "#!");
  // A bare msgid gives status 0 and a wire form of "#", the encoded header and "!", with no
  // sequence digit.
  EXPECT_EQ(ParseReply("506").Wire(), "#" + EncodeMsgHeader(MakeMsgHeader(506, 0, 0, 0, 0)) + "!");

  // The bad forms are: no "=", a non-numeric request, an empty reply, a trailing non-digit, a
  // colon without a status, a bad status, and a request above 65535.
  for (const char* bad : {"2003", "x=504", "2003=", "2003=50x", "2003=507:", "2003=507:1x", "70000=504"}) {
    EXPECT_THROW(ParseReplyRule(bad), RuleError) << bad;
  }
}

// DescribeRequest still reports what it parsed, such as the msgid or fields, and adds an "error"
// key when the frame is too short, the record is short, or a 2003 carries two fields where the
// account test sends three.
TEST(GateSimRules, DescribeDamagedRequests) {
  EXPECT_TRUE(DescribeRequest("x").contains("error"));
  EXPECT_TRUE(DescribeRequest("3abc").contains("error"));
  json short_record = DescribeRequest("0" + EncodeMsgHeader(MakeMsgHeader(2002, 0, 0, 0, 0)) + "<<<<");
  EXPECT_EQ(short_record["msgid"], 2002);
  EXPECT_TRUE(short_record.contains("error"));
  json two_fields = DescribeRequest("1" + EncodeMsgHeader(MakeMsgHeader(2003, 0, 0, 0, 0)) + EncodeMsgText("a\tb"));
  EXPECT_EQ(two_fields["fields"], (json{"a", "b"}));
  EXPECT_TRUE(two_fields.contains("error"));
}

// A client that writes raw text and collects what comes back.
class RawClient {
 public:
  // The read loop starts only after a successful connect; a failed connect leaves connected_ false
  // and keeps its error in failed_.
  RawClient(asio::io_context& io, std::uint16_t port) : socket_(io) {
    socket_.async_connect({asio::ip::make_address("127.0.0.1"), port}, [this](std::error_code ec) {
      connected_ = !ec;
      failed_ = ec;
      if (!ec) Read();
    });
  }
  void Send(std::string text) {
    // The shared_ptr captured by the completion handler keeps the bytes alive until the
    // asynchronous write finishes.
    auto data = std::make_shared<std::string>(std::move(text));
    asio::async_write(socket_, asio::buffer(*data), [data](std::error_code, std::size_t) {});
  }
  bool connected() const { return connected_; }
  bool closed() const { return closed_; }
  std::error_code failed() const { return failed_; }
  const std::string& received() const { return received_; }

 private:
  // Re-arms itself after each chunk and appends the chunk to received_; any error, including end
  // of stream, marks the client closed.
  void Read() {
    socket_.async_read_some(asio::buffer(chunk_), [this](std::error_code ec, std::size_t n) {
      if (ec) {
        closed_ = true;
        return;
      }
      received_.append(chunk_.data(), n);
      Read();
    });
  }
  asio::ip::tcp::socket socket_;
  std::array<char, 1024> chunk_{};
  std::string received_;
  bool connected_ = false, closed_ = false;
  std::error_code failed_;
};

// A client frame carries the decimal sequence number between "#" and the encoded header, with the
// payload after the header.
std::string Request(int seq, std::uint16_t msgid, const std::string& payload) {
  return "#" + std::to_string(seq) + EncodeMsgHeader(MakeMsgHeader(msgid, 0, 0, 0, 0)) + payload + "!";
}

// Joins the parts with tabs, converts the UTF-8 result to the platform ANSI code page, then
// six-bit encodes it, so {"a","b"} becomes the encoding of "a\tb".
std::string Fields(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view p : parts) {
    if (!text.empty()) text += '\t';
    text += p;
  }
  return EncodeMsgText(platform::Utf8ToAnsi(text));
}

// (msgid, status) of every reply in a text.
std::vector<std::pair<int, int>> Replies(const std::string& text) {
  // Each reply's header starts right after its "#". Text without a "#", such as a raw connect
  // greeting, is skipped, and a "#" with no later "!" ends the scan.
  std::vector<std::pair<int, int>> out;
  std::size_t at = 0;
  while ((at = text.find('#', at)) != std::string::npos) {
    std::size_t end = text.find('!', at);
    if (end == std::string::npos) break;
    TMsgHeader h = DecodeMsgHeader(text.substr(at + 1, kEncodedMsgHeaderSize));
    out.emplace_back(h.MsgId, h.Status);
    at = end + 1;
  }
  return out;
}

class GateSimTest : public ::testing::Test {
 protected:
  template <class Pred>
  bool RunUntil(Pred done) {
    return testing::RunUntil(io, done);
  }

  asio::io_context io;
  std::vector<json> requests;
  // Each request the simulator handles reaches this sink as JSON and is kept in arrival order for
  // the assertions.
  GateSim::RequestSink sink = [this](const json& r) { requests.push_back(r); };
};

TEST_F(GateSimTest, InMemoryAccountsAnswerLikeAGate) {
  GateSim sim(io, {}, sink);
  RawClient client(io, sim.port());
  ASSERT_TRUE(RunUntil([&] { return client.connected(); }));

  TUserEntry ue{};
  ue.sAccount.Assign("hero");
  ue.sPassword.Assign("pw-1");
  ue.sQuiz.Assign(platform::Utf8ToAnsi("问题"));
  ue.sAnswer.Assign(platform::Utf8ToAnsi("答案"));
  ue.sBirthDay.Assign("1985/10/14");
  // The 2002 payload is the struct's raw bytes, six-bit encoded.
  std::string record = EncodeMsgRecord(&ue, sizeof ue);
  // Everything in one write, with text around the frames.
  client.Send("noise" + Request(0, 2002, record) + Request(1, 2002, record) +
              Request(2, 2003, Fields({"nobody", "x", "y"})) + Request(3, 2003, Fields({"hero", "bad", "pw-2"})) +
              Request(4, 2003, Fields({"hero", "pw-1", "pw-2"})) +
              Request(5, 2010, Fields({"hero", "问题", "答案", "test", "test", "1999/01/01", ""})) +
              Request(6, 2010, Fields({"hero", "问题", "错", "test", "test", "1985/10/14", ""})) +
              Request(7, 2010, Fields({"ghost", "q", "a", "q", "a", "1985/10/14", ""})) +
              Request(8, 2010, Fields({"hero", "问题", "答案", "test", "test", "1985/10/14", ""})));
  // The test waits for both nine sink entries and nine replies, because the sink and the socket
  // are separate paths.
  ASSERT_TRUE(RunUntil([&] { return requests.size() == 9 && Replies(client.received()).size() == 9; }));
  // In order: the first 2002 creates "hero" (504) and the repeat gets 505. For 2003, an unknown
  // account gives 507/0, a wrong old password 507/-1 and the right one 506. For 2010, a wrong
  // birthday gives 509/-3, a wrong answer 509/-1, an unknown account 509/0 and a full match 508.
  EXPECT_EQ(Replies(client.received()),
            (std::vector<std::pair<int, int>>{
                {504, 0}, {505, 0}, {507, 0}, {507, -1}, {506, 0}, {509, -3}, {509, -1}, {509, 0}, {508, 0}}));
  // The final 508 reply carries the password set by request 4, taken from between the encoded
  // header and the closing "!".
  std::string last = client.received().substr(client.received().rfind('#'));
  EXPECT_EQ(DecodeMsgText(last.substr(1 + kEncodedMsgHeaderSize, last.size() - 2 - kEncodedMsgHeaderSize)), "pw-2");
  EXPECT_EQ(requests[0]["sAccount"], "hero");
  // The sink converts the record's ANSI text back to UTF-8.
  EXPECT_EQ(requests[0]["sQuiz"], "问题");
  EXPECT_EQ(requests[0]["replies"], json{504});
  EXPECT_EQ(requests[4]["sNewPasswd"], "pw-2");
  EXPECT_EQ(requests[8]["seq"], 8);
}

// The two 2003 rules replace the account logic, and both replies go out in rule order. The noise
// shows before and after the connect text. close_after 1 closes the connection after the first
// request.
TEST_F(GateSimTest, RulesSplitNoiseAndClosing) {
  Options options;
  options.AddRule("connect=raw:hello");
  options.AddRule("2003=507:-2");
  options.AddRule("2003=506");
  options.noise = "~~";
  options.split = 4;
  options.split_delay = 1ms;
  options.close_after = 1;
  GateSim sim(io, options, sink);
  RawClient client(io, sim.port());
  ASSERT_TRUE(RunUntil([&] { return client.connected(); }));
  client.Send(Request(0, 2003, Fields({"a", "b", "c"})));
  ASSERT_TRUE(RunUntil([&] { return client.closed(); }));
  const std::string& got = client.received();
  EXPECT_EQ(got.substr(0, 9), "~~hello~~");
  EXPECT_EQ(Replies(got), (std::vector<std::pair<int, int>>{{507, -2}, {506, 0}}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["replies"], (json{507, 506}));
}

TEST_F(GateSimTest, AFloodWithoutEndMarksKeepsTheInboxBoundedAndTheNextRequestIsAnswered) {
  GateSim sim(io, {}, sink);
  RawClient client(io, sim.port());
  ASSERT_TRUE(RunUntil([&] { return client.connected(); }));
  // Forty MiB after "#0" with no "!" looks like one endless frame. The inbox must be cut back
  // rather than grow, and the real request that follows must still be framed and answered.
  client.Send("#0" + std::string(std::size_t{40} << 20, 'x') + Request(1, 2003, Fields({"nobody", "x", "y"})));
  std::size_t peak = 0;
  ASSERT_TRUE(RunUntil([&] {
    peak = std::max(peak, sim.pending_input());
    // Stopping once the peak passes the limit makes a failure show at once instead of after the
    // five-second timeout.
    return !Replies(client.received()).empty() || peak > kMaxPendingInput;
  }));
  EXPECT_LE(peak, kMaxPendingInput);
  EXPECT_EQ(Replies(client.received()), (std::vector<std::pair<int, int>>{{507, 0}}));
}

// close_after 0 closes the connection before any reply, so nothing arrives; with refuse set, the
// connect itself fails with connection_refused.
TEST_F(GateSimTest, CloseAtOnceAndRefuse) {
  Options at_once;
  at_once.close_after = 0;
  GateSim closing(io, at_once, sink);
  RawClient client(io, closing.port());
  ASSERT_TRUE(RunUntil([&] { return client.closed(); }));
  EXPECT_TRUE(client.received().empty());

  Options refuse;
  refuse.refuse = true;
  GateSim refusing(io, refuse, sink);
  RawClient refused(io, refusing.port());
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(refused.failed()); }));
  EXPECT_EQ(refused.failed(), asio::error::connection_refused);
}

}  // namespace
}  // namespace brevlin::gatesim
