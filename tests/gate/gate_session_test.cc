// The login-gate connection against brevlin-gate-sim's server over real loopback TCP.
// Client and gate run on one io_context, so every test is single-threaded and decides
// itself how long the loop turns.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "base/frame.h"
#include "base/msg_encoding.h"
#include "crypto/keys.h"
#include "fakes.h"
#include "gate/change_password_dialog.h"
#include "gate/gate_messages.h"
#include "gate/gate_session.h"
#include "gate/get_back_password_dialog.h"
#include "gate/new_account_dialog.h"
#include "gate_sim.h"
#include "model/server_items.h"
#include "platform/codepage.h"
#include "stored/gate_texts.h"
#include "support/manual_clock.h"
#include "support/run_loop.h"

namespace brevlin {
namespace {

using namespace std::chrono_literals;
using json = gatesim::Json;
using testing::FakeDialogView;
using testing::FakeHost;
using testing::FakeServerViews;
using testing::ManualClock;
namespace texts = stored::gate;

// Stored status and box texts are decrypted before they are compared with what the host recorded.
std::string Text(std::string_view stored) { return DecryptText(stored); }

// Lowercase hex, two digits per byte with the high nibble first: the byte 0x4A becomes "4a".
std::string Hex(const void* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    auto b = static_cast<const std::uint8_t*>(data)[i];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

class GateSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialogs are registered with the session so that gate replies reach their views.
    // FormCreate clears the recovery form, so its efPassword field starts empty.
    session.SetDialogs(&new_account, &change, &recover);
    recover.FormCreate();
  }

  // Starts a gate and points `server` at it.
  gatesim::GateSim& StartGate(gatesim::Options options = {}) {
    // Each request the simulated gate receives is appended to `requests` as JSON. The server entry
    // is pointed at the new gate's port, replacing any earlier gate.
    sim = std::make_unique<gatesim::GateSim>(io, std::move(options), [this](const json& r) { requests.push_back(r); });
    server.SetHost("127.0.0.1");
    server.SetPort(sim->port());
    server.SetDisplayName("一区·青龙");
    server.SetKey("钥匙-1");
    return *sim;
  }

  template <class Pred>
  bool RunUntil(Pred done, std::chrono::milliseconds limit = 5s) {
    return testing::RunUntil(io, done, limit);
  }
  void RunFor(std::chrono::milliseconds span) {
    // The predicate is never true, so the loop runs for the whole span.
    RunUntil([] { return false; }, span);
  }

  void ConnectByCombobox() {
    views.combobox = &server;
    session.ServerComboboxChange();
    ASSERT_TRUE(RunUntil([&] { return session.Connected(); })) << "no connection to the gate";
  }

  void ChangePassword(std::string account, std::string old_password, std::string new_password) {
    change_view.fields[efAccount] = account;
    change_view.fields[efPassword] = old_password;
    change_view.fields[efNewPassword] = new_password;
    change_view.fields[efConfirm] = new_password;
    change.ButtonOKClick();
    // The clock moves 5000 ms after each press so that the next change from the same dialog is not
    // swallowed by its wait.
    ticks.Advance(5000);
  }

  std::size_t PrintsWith(TMessageType type, const std::string& text) const {
    std::size_t n = 0;
    for (const auto& [t, m] : host.prints) n += (t == type && m == text);
    return n;
  }

  asio::io_context io;
  FakeHost host;
  FakeServerViews views;
  TSelectedServer selected;
  ManualClock ticks{100000};
  FakeDialogView new_account_view, change_view, recover_view;
  // The session is declared before the dialogs because each dialog takes it as the object that
  // sends its requests.
  TGateSession session{io, host, views, selected};
  TFrmNewAccount new_account{new_account_view, session, ticks};
  TFRMChangePWD change{change_view, session, ticks};
  TfrmGetBackPwd recover{recover_view, session, ticks};
  std::vector<json> requests;
  std::unique_ptr<gatesim::GateSim> sim;
  TServerItem server;
};

// ---- Connecting ----

TEST_F(GateSessionTest, ConnectEnablesTheButtonsAndRemembersTheServer) {
  // The entry starts inactive so the test can show that a successful connection marks it active.
  StartGate();
  server.SetActive(false);
  ConnectByCombobox();
  using P = std::pair<TMessageType, std::string>;
  // The status line first shows the combobox connecting warning, then the connected text. The
  // buttons are disabled when the attempt starts and enabled once it succeeds.
  EXPECT_EQ(host.prints,
            (std::vector<P>{{mtWaringin, Text(texts::kComboConnecting)}, {mtNormal, Text(texts::kConnected)}}));
  EXPECT_EQ(host.button_changes, (std::vector<bool>{false, true}));
  EXPECT_FALSE(session.TryConnecting());
  EXPECT_TRUE(server.Active());
  EXPECT_EQ(selected.Name, "一区·青龙");
  // The key is remembered in the ANSI code page; the name, host and port are remembered as they
  // were given.
  EXPECT_EQ(selected.Key, platform::Utf8ToAnsi("钥匙-1"));
  EXPECT_EQ(selected.Host, "127.0.0.1");
  EXPECT_EQ(selected.Port, sim->port());
}

TEST_F(GateSessionTest, AGateThatHangsUpShowsConnectionLostAndDisablesTheButtons) {
  // With close_after set to 1, the gate ends the connection once one request has arrived.
  gatesim::Options options;
  options.close_after = 1;
  StartGate(options);
  ConnectByCombobox();
  ChangePassword("abcd", "old1", "new1");
  ASSERT_TRUE(RunUntil([&] { return !session.Connected(); }));
  EXPECT_EQ(host.prints.back(), std::make_pair(mtError, Text(texts::kConnectionLost)));
  EXPECT_FALSE(host.buttons_enabled);
  EXPECT_FALSE(session.TryConnecting());

  // No reconnection: a request now is dropped and does not move the sequence digit.
  std::uint8_t code = session.Code();
  session.SendChgPw("abcd", "x", "y");
  RunFor(50ms);
  EXPECT_EQ(session.Code(), code);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(GateSessionTest, ARefusedConnectionSaysTheGateIsUnreachable) {
  gatesim::Options options;
  options.refuse = true;
  StartGate(options);
  views.tree[{10, 20}] = &server;
  session.TreeMouseDown(10, 20);
  // The attempt is still pending right after the press and ends asynchronously. A refused
  // connection reports the unreachable text, and the buttons are disabled a second time, never
  // enabled.
  EXPECT_TRUE(session.TryConnecting());
  ASSERT_TRUE(RunUntil([&] { return !session.TryConnecting(); }));
  using P = std::pair<TMessageType, std::string>;
  EXPECT_EQ(host.prints,
            (std::vector<P>{{mtWaringin, Text(texts::kTreeConnecting)}, {mtError, Text(texts::kGateUnreachable)}}));
  EXPECT_EQ(host.button_changes, (std::vector<bool>{false, false}));
  EXPECT_FALSE(session.Connected());
}

#if defined(__linux__)
TEST_F(GateSessionTest, AGateThatNeverAnswersTimesOutAsUnreachable) {
  // A listener whose backlog is full drops further connection requests unanswered.
  asio::ip::tcp::acceptor full(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  full.listen(0);
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> fillers;
  for (int i = 0; i < 2; ++i) {
    fillers.push_back(std::make_unique<asio::ip::tcp::socket>(io));
    fillers.back()->async_connect(full.local_endpoint(), [](std::error_code) {});
  }
  RunFor(100ms);
  server.SetHost("127.0.0.1");
  server.SetPort(full.local_endpoint().port());
  // The timeout is shortened so the test stays quick. At 150 ms the attempt must still be pending,
  // which shows it is waiting for the timeout and did not fail at once.
  session.ClientSocket().SetConnectTimeout(300ms);
  views.combobox = &server;
  session.ServerComboboxChange();
  RunFor(150ms);
  ASSERT_TRUE(session.TryConnecting()) << "the attempt ended before its timeout: " << host.prints.back().second;
  ASSERT_TRUE(RunUntil([&] { return !session.TryConnecting(); }));
  EXPECT_FALSE(session.Connected());
  EXPECT_EQ(host.prints.back(), std::make_pair(mtError, Text(texts::kGateUnreachable)));
  EXPECT_FALSE(host.buttons_enabled);
}
#endif

TEST_F(GateSessionTest, SelectingAnotherServerDropsTheOldConnectionFirst) {
  StartGate();
  ConnectByCombobox();
  gatesim::GateSim second(io, {}, [](const json&) {});
  TServerItem other;
  other.SetHost("127.0.0.1");
  other.SetPort(second.port());
  views.tree[{1, 1}] = &other;
  host.prints.clear();
  host.button_changes.clear();

  // Picking another node first reports the old connection as lost, then starts connecting. The
  // buttons go off twice and come back on only when the new gate answers.
  session.TreeMouseDown(1, 1);
  using P = std::pair<TMessageType, std::string>;
  EXPECT_EQ(host.prints,
            (std::vector<P>{{mtError, Text(texts::kConnectionLost)}, {mtWaringin, Text(texts::kTreeConnecting)}}));
  EXPECT_FALSE(host.buttons_enabled);
  EXPECT_TRUE(session.TryConnecting());
  ASSERT_TRUE(RunUntil([&] { return session.Connected(); }));
  EXPECT_EQ(host.prints.back(), std::make_pair(mtNormal, Text(texts::kConnected)));
  EXPECT_EQ(host.button_changes, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(selected.Port, second.port());
}

// An entry without a port, an entry without a host and a missing object all count as no server.
// The tree and the combobox each have their own text; the buttons are disabled, and no attempt
// starts.
TEST_F(GateSessionTest, EntriesThatAreNoServerShowTheNoServerMessage) {
  TServerItem no_port;
  no_port.SetHost("127.0.0.1");
  TServerItem no_host;
  no_host.SetPort(7000);
  struct Case {
    TuCollectionItem* object;
    bool tree;
  };
  for (Case c : {Case{&no_port, false}, {&no_host, false}, {nullptr, false}, {&no_port, true}, {nullptr, true}}) {
    // The host is reset for each case so that only that case's prints and button changes are
    // compared.
    host = FakeHost();
    if (c.tree) {
      views.tree[{3, 4}] = c.object;
      session.TreeMouseDown(3, 4);
    } else {
      views.combobox = c.object;
      session.ServerComboboxChange();
    }
    using P = std::pair<TMessageType, std::string>;
    EXPECT_EQ(host.prints, (std::vector<P>{{mtWaringin, Text(c.tree ? texts::kTreeNoServer : texts::kComboNoServer)}}));
    EXPECT_EQ(host.button_changes, std::vector<bool>{false});
    EXPECT_FALSE(session.TryConnecting());
  }
  RunFor(20ms);
  EXPECT_FALSE(session.Connected());
}

TEST_F(GateSessionTest, APressBesideTheNodesDoesNothing) {
  StartGate();
  views.tree[{1, 1}] = &server;
  // A press at a position with no node changes neither the status line nor the buttons.
  session.TreeMouseDown(50, 50);
  EXPECT_TRUE(host.prints.empty());
  EXPECT_TRUE(host.button_changes.empty());
}

TEST_F(GateSessionTest, TheComboboxWaitsForTheStartupChecksButTheTreeDoesNot) {
  StartGate();
  // While CheckVer reports true, a combobox change does nothing at all, but a tree press still
  // connects.
  host.check_ver = true;
  views.combobox = &server;
  session.ServerComboboxChange();
  EXPECT_TRUE(host.prints.empty());
  EXPECT_TRUE(host.button_changes.empty());
  EXPECT_FALSE(session.TryConnecting());

  views.tree[{2, 2}] = &server;
  session.TreeMouseDown(2, 2);
  ASSERT_TRUE(RunUntil([&] { return session.Connected(); }));
}

TEST_F(GateSessionTest, HostNamesAreResolvedAndDottedQuadsUsedAsTheyAre) {
  StartGate();
  server.SetHost("localhost");
  ConnectByCombobox();
  // "localhost" is resolved, and the address found is remembered instead of the name.
  EXPECT_EQ(selected.Host, "127.0.0.1");

  // A name that contains a dotted quad counts as an address and is not looked up; it is
  // no address the socket can use, so the attempt fails.
  TServerItem odd;
  odd.SetHost("gate-127.0.0.1.invalid");
  odd.SetPort(sim->port());
  views.combobox = &odd;
  session.ServerComboboxChange();
  EXPECT_EQ(selected.Host, "gate-127.0.0.1.invalid");
  ASSERT_TRUE(RunUntil([&] { return !session.TryConnecting(); }));
  // This failure shows the connect-failed text, not the unreachable one.
  EXPECT_EQ(host.prints.back(), std::make_pair(mtError, Text(texts::kConnectFailed)));
  EXPECT_FALSE(session.Connected());
}

// ---- Requests ----

TEST_F(GateSessionTest, SequenceDigitRunsZeroThenOneToNine) {
  StartGate();
  // Sent before any connection, so the request is dropped and the digit stays at 0.
  session.SendChgPw("abcd", "a", "b");  // not connected: dropped, digit unchanged
  EXPECT_EQ(session.Code(), 0);
  ConnectByCombobox();
  for (int i = 0; i < 11; ++i) session.SendChgPw("abcd", "old1", "new1");
  ASSERT_TRUE(RunUntil([&] { return requests.size() == 11; }));
  std::vector<int> seqs;
  for (const json& r : requests) seqs.push_back(r["seq"].get<int>());
  // The first request carries 0, the following ones 1 to 9, and the eleventh starts again at 1,
  // not 0.
  EXPECT_EQ(seqs, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}));
  EXPECT_EQ(requests[0]["msgid"], 2003);
  EXPECT_EQ(requests[0]["status"], 0);
  EXPECT_EQ(requests[0]["arg1"], 0);
}

TEST_F(GateSessionTest, NewAccountRecordArrivesByteForByte) {
  StartGate();
  ConnectByCombobox();
  new_account_view.fields[efAccount] = "NewHero";
  new_account_view.fields[efPassword] = "pass1234";
  new_account_view.fields[efConfirm] = "pass1234";
  new_account_view.fields[efYourName] = "李雷 ";
  new_account_view.fields[efBirthDay] = "1985/10/14";
  new_account_view.fields[efQuiz1] = "问题一";
  new_account_view.fields[efAnswer1] = "答案一答案一答案一";  // 18 bytes into 12
  new_account_view.fields[efEMail] = "hero@example.cn";
  new_account.ButtonOKClick();
  ASSERT_TRUE(RunUntil([&] { return requests.size() == 1; }));
  const json& r = requests[0];
  EXPECT_EQ(r["msgid"], 2002);
  // BuildUserEntry recomputes the record from the same view, so the hex check compares the sent
  // bytes with what the dialog builds.
  TUserEntry sent = new_account.BuildUserEntry();
  EXPECT_EQ(r["record_hex"], Hex(&sent, sizeof sent));
  EXPECT_EQ(r["sAccount"], "newhero");
  EXPECT_EQ(r["sUserName"], "李雷 ");
  EXPECT_EQ(r["sSSNo"], "650101-1455111");
  EXPECT_EQ(r["sPhone"], "");
  EXPECT_EQ(r["sMobilePhone"], "");
  // "答案一" three times is 9 characters, which is 18 bytes in ANSI. Cut to 12 bytes, six characters
  // remain.
  EXPECT_EQ(r["sAnswer"], "答案一答案一");
  EXPECT_EQ(r["wIDDay"], 0);
  EXPECT_EQ(r["nIDMinute"], 0);

  // The in-memory gate created it; the reply closes the dialog after the box.
  ASSERT_TRUE(RunUntil([&] { return !host.boxes.empty(); }));
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kRegisterOkCaption));
  // The three success lines are joined with "\r" into a single box text.
  EXPECT_EQ(host.boxes[0].text, Text(texts::kRegisterOkLine1) + "\r" + Text(texts::kRegisterOkLine2) + "\r" +
                                    Text(texts::kRegisterOkLine3));
  EXPECT_EQ(new_account_view.closed, 1);

  // The same name again: refused with the name in the text.
  ticks.Advance(5000);
  new_account.ButtonOKClick();
  ASSERT_TRUE(RunUntil([&] { return host.boxes.size() == 2; }));
  EXPECT_NE(host.boxes[1].text.find("newhero"), std::string::npos) << host.boxes[1].text;
  EXPECT_EQ(host.boxes[1].caption, Text(texts::kRegisterFailCaption));
}

TEST_F(GateSessionTest, RecoveryCarriesTheFillInsAndShowsTheFoundPassword) {
  gatesim::Options options;
  // With this rule the gate answers request 2010 with reply 508, status 0 and the given text as
  // payload.
  options.AddRule("2010=508:0:新密码Pw1");
  StartGate(options);
  ConnectByCombobox();
  recover_view.fields[efAccount] = "hero";
  recover_view.fields[efBirthDay] = "1985/10/14";
  recover_view.fields[efQuiz1] = "问题一";
  recover.ButtonOKClick();
  EXPECT_FALSE(recover_view.ok_enabled);
  ASSERT_TRUE(RunUntil([&] { return !host.boxes.empty(); }));
  ASSERT_EQ(requests.size(), 1u);
  const json& r = requests[0];
  EXPECT_EQ(r["msgid"], 2010);
  EXPECT_EQ(r["sQuest1"], "问题一");
  EXPECT_EQ(r["sAnswer1"], "test");
  EXPECT_EQ(r["sQuest2"], "test");
  EXPECT_EQ(r["sAnswer2"], "test");
  EXPECT_EQ(r["sBirthDay"], "1985/10/14");
  // Empty because FormCreate in SetUp cleared efPassword and this test never fills it.
  EXPECT_EQ(r["sNewPassword"], "");
  // The found password is written into the form's password field, and OK stays disabled.
  EXPECT_EQ(recover_view.fields[efPassword], "新密码Pw1");
  EXPECT_FALSE(recover_view.ok_enabled);
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kRecoverOkCaption));
}

TEST_F(GateSessionTest, PasswordsNeverReachTheStatusLineOrTheBoxes) {
  StartGate();
  ConnectByCombobox();
  const std::string password = "Geheim-77", changed = "Neues-88";
  new_account_view.fields[efAccount] = "walker";
  new_account_view.fields[efPassword] = password;
  new_account_view.fields[efConfirm] = password;
  new_account_view.fields[efBirthDay] = "2000/01/01";
  new_account_view.fields[efQuiz1] = "q";
  new_account_view.fields[efAnswer1] = "a";
  new_account.ButtonOKClick();
  ChangePassword("walker", "wrong-pw", changed);  // refused: -1
  ChangePassword("walker", password, changed);
  recover_view.fields[efAccount] = "walker";
  recover_view.fields[efBirthDay] = "2000/01/01";
  recover_view.fields[efQuiz1] = "q";
  recover_view.fields[efAnswer1] = "a";
  recover.ButtonOKClick();
  // Four boxes arrive: the registration success, the wrong-password refusal, the change success
  // and the recovery success.
  ASSERT_TRUE(RunUntil([&] { return host.boxes.size() == 4; }));
  EXPECT_EQ(recover_view.fields[efPassword], changed) << "the in-memory gate returns the changed password";
  EXPECT_EQ(host.boxes[1].text, Text(texts::kChangeFailWrongPassword));
  // No print may contain any of the three passwords. The boxes are checked only for the changed
  // password, which the recovery reply carries back.
  for (const auto& [type, text] : host.prints) {
    for (const std::string& secret : {password, changed, std::string("wrong-pw")}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }
  for (const auto& box : host.boxes) {
    EXPECT_EQ(box.text.find(changed), std::string::npos) << box.text;
  }
}

// ---- Receiving ----

TEST_F(GateSessionTest, AReplySplitAcrossReadsWaitsInTheBuffer) {
  // The gate sends the first 7 bytes of its reply, then the rest 100 ms later.
  gatesim::Options options;
  options.AddRule("2003=506");
  options.split = 7;
  options.split_delay = 100ms;
  StartGate(options);
  ConnectByCombobox();
  ChangePassword("abcd", "old1", "new1");
  // Until the end mark arrives, the partial frame waits in the buffer and no box is shown.
  ASSERT_TRUE(RunUntil([&] { return !session.BufferStr().empty(); }));
  EXPECT_EQ(session.BufferStr().size(), 7u);
  EXPECT_EQ(session.BufferStr()[0], '#');
  EXPECT_TRUE(host.boxes.empty());
  ASSERT_TRUE(RunUntil([&] { return !host.boxes.empty(); }));
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kChangeOkCaption));
  EXPECT_EQ(change_view.closed, 1);
  // Once the frame is complete it is handled and removed from the buffer.
  EXPECT_TRUE(session.BufferStr().empty());
}

TEST_F(GateSessionTest, SeveralRepliesInOneReadAreHandledInOrder) {
  gatesim::Options options;
  options.AddRule("2003=507:-1");
  options.AddRule("2003=506");
  StartGate(options);
  ConnectByCombobox();
  ChangePassword("abcd", "old1", "new1");
  // The change press itself disabled OK; the 507 reply later enables it again.
  EXPECT_FALSE(change_view.ok_enabled);
  ASSERT_TRUE(RunUntil([&] { return host.boxes.size() == 2; }));
  EXPECT_EQ(host.boxes[0].text, Text(texts::kChangeFailWrongPassword));
  EXPECT_EQ(host.boxes[1].text, Text(texts::kChangeOk));
  EXPECT_TRUE(change_view.ok_enabled) << "507 enabled OK again";
  EXPECT_EQ(change_view.closed, 1) << "506 closed the dialog";
}

TEST_F(GateSessionTest, NoiseEmptyFramesAndForeignRepliesAreSkipped) {
  gatesim::Options options;
  // Text before the first "#" is dropped, and so are the empty frame, frames starting with "+",
  // frames shorter than a header and the unknown message 600. Only the 506 shows a box.
  options.noise = "garbage before the mark";
  options.AddRule("2003=raw:#!");                        // empty message
  options.AddRule("2003=raw:#+GOOD+ABCDEFGHIJKLMNOP!");  // "+" answers are not for us
  options.AddRule("2003=raw:#short!");                   // shorter than a header
  options.AddRule("2003=600:0");                         // unknown message
  options.AddRule("2003=506");
  StartGate(options);
  ConnectByCombobox();
  ChangePassword("abcd", "old1", "new1");
  ASSERT_TRUE(RunUntil([&] { return !host.boxes.empty(); }));
  RunFor(30ms);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kChangeOkCaption));
  EXPECT_TRUE(session.BufferStr().empty());
}

TEST_F(GateSessionTest, AFloodWithoutEndMarksKeepsTheBufferBoundedAndTheNextReplyArrives) {
  gatesim::ReplySpec flood;
  flood.raw = true;
  // 40 MiB of 'x' after a start mark, with no end mark.
  flood.text = "#" + std::string(std::size_t{40} << 20, 'x');
  gatesim::Options options;
  options.replies[gatesim::kOnConnect] = {flood, gatesim::ParseReply("506")};
  StartGate(options);
  ConnectByCombobox();
  std::size_t peak = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        peak = std::max(peak, session.BufferStr().size());
        // The wait also stops as soon as the buffer passes its bound, so a failure ends quickly
        // instead of running into the 60 s limit.
        return !host.boxes.empty() || peak > kMaxPendingInput;
      },
      60s));
  EXPECT_LE(peak, kMaxPendingInput);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kChangeOkCaption));
}

// A start mark and an encoded header with no "!" after it, that is, a reply that never completes.
std::string StartOfReply(std::uint16_t msgid) { return "#" + EncodeMsgHeader(MakeMsgHeader(msgid, 0, 0, 0, 0)); }

// A gate that writes some text on its one connection and then ends it as the test says.
class OneConnectionGate {
 public:
  // Accepts one connection and writes `text` to it once; the write's result is ignored.
  OneConnectionGate(asio::io_context& io, std::string text)
      : acceptor_(io, {asio::ip::make_address("127.0.0.1"), 0}), peer_(io), text_(std::move(text)) {
    acceptor_.async_accept(peer_, [this](std::error_code ec) {
      if (!ec) asio::async_write(peer_, asio::buffer(text_), [](std::error_code, std::size_t) {});
    });
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  // An orderly shutdown, so the client sees the stream end.
  void HangUp() {
    std::error_code ignored;
    peer_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    peer_.close(ignored);
  }
  void Reset() {
    std::error_code ignored;
    // A zero linger time makes the close reset the connection instead of ending it in order.
    peer_.set_option(asio::socket_base::linger(true, 0), ignored);
    peer_.close(ignored);
  }

 private:
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket peer_;
  std::string text_;
};

enum class FirstConnectionEnds { kGateHangsUp, kAnotherServerIsPicked, kConnectionIsReset };

class GateBufferAcrossConnections : public GateSessionTest,
                                    public ::testing::WithParamInterface<FirstConnectionEnds> {};

TEST_P(GateBufferAcrossConnections, APartialReplyIsNotGluedToTheNextConnectionsReply) {
  // The first connection leaves a partial 504 in the session's buffer.
  OneConnectionGate first(io, StartOfReply(kMsgNewAccountOk));  // a 504 cut off before its "!"
  server.SetHost("127.0.0.1");
  server.SetPort(first.port());
  ConnectByCombobox();
  ASSERT_TRUE(RunUntil([&] { return !session.BufferStr().empty(); }));

  gatesim::Options options;
  options.AddRule("connect=506");
  // StartGate repoints `server`, which is still the combobox entry, at the second gate. That gate
  // answers each new connection with a 506.
  StartGate(options);  // the combobox entry now names this gate
  switch (GetParam()) {
    case FirstConnectionEnds::kGateHangsUp:
      first.HangUp();
      ASSERT_TRUE(RunUntil([&] { return !session.Connected(); }));
      break;
    case FirstConnectionEnds::kConnectionIsReset:
      first.Reset();
      // A reset is detected through the error print, not through Connected alone.
      ASSERT_TRUE(RunUntil([&] { return host.prints.back().first == mtError; }));
      break;
    case FirstConnectionEnds::kAnotherServerIsPicked:
      // The combobox change below drops the first connection itself.
      break;
  }
  session.ServerComboboxChange();
  ASSERT_TRUE(RunUntil([&] { return !host.boxes.empty(); }));
  RunFor(30ms);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kChangeOkCaption));
  EXPECT_EQ(change_view.closed, 1);
  // Only the 506 may be handled. If the leftover 504 had been joined with the new data, the
  // new-account dialog would have closed.
  EXPECT_EQ(new_account_view.closed, 0) << "the cut-off 504 of the first connection was acted on";
  EXPECT_TRUE(session.BufferStr().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, GateBufferAcrossConnections,
                         ::testing::Values(FirstConnectionEnds::kGateHangsUp,
                                           FirstConnectionEnds::kAnotherServerIsPicked,
                                           FirstConnectionEnds::kConnectionIsReset));

TEST_F(GateSessionTest, CompleteRepliesOutliveAHangUpDuringABoxButItsCutOffTailDoesNot) {
  gatesim::ReplySpec batch;
  batch.raw = true;
  batch.text =
      gatesim::ParseReply("506").Wire() + gatesim::ParseReply("507:-1").Wire() + StartOfReply(kMsgNewAccountOk);
  gatesim::Options options;
  options.replies[gatesim::kOnConnect] = {batch};
  options.close_after = 0;
  StartGate(options);
  // The hook clears itself so that only the first box runs the nested loop. That loop turns until
  // the session has seen the hang-up, while the first box is still up.
  host.while_box_shown = [&] {
    host.while_box_shown = nullptr;
    RunUntil([&] { return !session.Connected(); });
  };
  ConnectByCombobox();
  ASSERT_TRUE(RunUntil([&] { return host.boxes.size() == 2; }));
  EXPECT_FALSE(session.Connected());
  EXPECT_EQ(host.boxes[0].caption, Text(texts::kChangeOkCaption));
  EXPECT_EQ(host.boxes[1].text, Text(texts::kChangeFailWrongPassword));
  // The complete 507 is still handled after the hang-up, but the unfinished 504 is discarded.
  EXPECT_TRUE(session.BufferStr().empty()) << "the 504 without its end can never complete";
  EXPECT_EQ(new_account_view.closed, 0);
}

// ---- Reply texts, by status ----

class GateReplyTest : public GateSessionTest {
 protected:
  // Passes the header and payload straight to HandleGateReply, with no "#"/"!" framing and no
  // socket.
  void Reply(std::uint16_t msgid, std::int32_t status, std::string_view payload = {}) {
    session.HandleGateReply(EncodeMsgHeader(MakeMsgHeader(msgid, status, 0, 0, 0)) + std::string(payload));
  }
};

TEST_F(GateReplyTest, EachStatusHasItsOwnText) {
  struct Case {
    std::uint16_t msgid;
    std::int32_t status;
    std::string caption, text;
    TMsgBoxIcon icon;
  };
  const std::string fail505 = Text(texts::kRegisterFailCaption), fail507 = Text(texts::kChangeFailCaption),
                    fail509 = Text(texts::kRecoverFailCaption);
  // For 505, a status not listed gets the generic text followed by the number. Each 509 box uses
  // the error icon; the other boxes use none.
  const Case cases[] = {
      {505, -2, fail505, Text(texts::kRegisterFailForbidden), miNone},
      {505, 1, fail505, Text(texts::kRegisterFailRefused), miNone},
      {505, 7, fail505, Text(texts::kRegisterFailCode) + "7", miNone},
      {505, -9, fail505, Text(texts::kRegisterFailCode) + "-9", miNone},
      {507, -2, fail507, Text(texts::kChangeFailLocked), miNone},
      {507, -1, fail507, Text(texts::kChangeFailWrongPassword), miNone},
      {507, 0, fail507, Text(texts::kChangeFailNoAccount), miNone},
      {507, 3, fail507, Text(texts::kChangeFailOther), miNone},
      {509, -3, fail509, Text(texts::kRecoverFailMismatch), miError},
      {509, -2, fail509, Text(texts::kRecoverFailLockedLine1) + "\r" + Text(texts::kRecoverFailLockedLine2), miError},
      {509, -1, fail509, Text(texts::kRecoverFailWrongAnswer), miError},
      {509, 0, fail509, Text(texts::kRecoverFailNoAccount), miError},
      {509, 4, fail509, Text(texts::kRecoverFailOther), miError},
  };
  std::set<std::string> distinct;
  for (const Case& c : cases) {
    host.boxes.clear();
    Reply(c.msgid, c.status);
    ASSERT_EQ(host.boxes.size(), 1u) << c.msgid << "/" << c.status;
    EXPECT_EQ(host.boxes[0].caption, c.caption) << c.msgid << "/" << c.status;
    EXPECT_EQ(host.boxes[0].text, c.text) << c.msgid << "/" << c.status;
    EXPECT_EQ(host.boxes[0].icon, c.icon) << c.msgid << "/" << c.status;
    EXPECT_FALSE(c.text.empty());
    distinct.insert(c.text);
  }
  // All 13 texts must differ from one another.
  EXPECT_EQ(distinct.size(), std::size(cases)) << "every situation reads differently";
}

TEST_F(GateReplyTest, RefusalsEnableOKAgainAndSuccessesCloseOrFill) {
  // OK is disabled on all three dialogs first, so that each refusal can be seen enabling its own
  // OK again.
  new_account_view.ok_enabled = change_view.ok_enabled = recover_view.ok_enabled = false;
  Reply(505, 0);
  EXPECT_TRUE(new_account_view.ok_enabled);
  Reply(507, -1);
  EXPECT_TRUE(change_view.ok_enabled);
  Reply(509, -1);
  EXPECT_TRUE(recover_view.ok_enabled);

  recover_view.ok_enabled = false;
  // The payload is sent in the ANSI code page and arrives in the field as UTF-8 text. OK stays
  // disabled.
  Reply(508, 0, EncodeMsgText(platform::Utf8ToAnsi("找回的密码")));
  EXPECT_EQ(recover_view.fields[efPassword], "找回的密码");
  EXPECT_FALSE(recover_view.ok_enabled);
  Reply(504, 0);
  EXPECT_EQ(new_account_view.closed, 1);
  Reply(506, 0);
  EXPECT_EQ(change_view.closed, 1);
  // Each of the six replies shows one box.
  EXPECT_EQ(host.boxes.size(), 6u);
  EXPECT_TRUE(host.prints.empty()) << "replies never touch the status line";
}

}  // namespace
}  // namespace brevlin
