/*
 * Implements the simulated gate: reply rules parsed from text, request bodies decoded into ordered
 * JSON, and the asio server that answers them. Impl owns the acceptor, the account map and weak
 * handles to the live connections; each accepted Conn holds a shared_ptr to Impl and is kept alive
 * only by the callbacks of its pending reads, writes and timer waits. A connection appends
 * received bytes to its inbox, cuts frames ending in '!', describes each body with
 * DescribeRequest, asks Impl::Answer for replies (rules first, then the in-memory accounts),
 * reports the request and queues the replies' bytes, optionally behind noise and in delayed
 * pieces. Stop closes the acceptor and every live connection; all work runs on the caller's
 * io_context.
 */
#include "gate_sim.h"

#include <array>
#include <charconv>
#include <deque>
#include <list>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "base/frame.h"
#include "base/msg_encoding.h"
#include "gate/gate_messages.h"
#include "gate/user_entry.h"
#include "platform/codepage.h"

namespace brevlin::gatesim {

namespace {

// Parses all of `text` as a decimal Int; trailing characters, an out-of-range value or an empty
// text throw RuleError naming `what`. E.g. "2003x" stops at 'x', so `end` falls short and it
// throws; "70000" as uint16_t gives result_out_of_range.
template <class Int>
Int ParseInt(std::string_view text, std::string_view what) {
  Int value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw RuleError("bad " + std::string(what) + " \"" + std::string(text) + "\"");
  }
  return value;
}

// Splits at every tab and keeps empty fields: "a\t\tb" gives {"a", "", "b"}, and an empty text
// gives one empty field, so the count is always the number of tabs plus one.
std::vector<std::string> SplitTabs(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = text.find('\t', start);
    out.emplace_back(text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

// Two lower-case hex digits per byte, high nibble first: byte 0xA5 becomes "a5", so the result is
// twice `size` characters long.
std::string Hex(const void* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

template <std::size_t N>
std::string Utf8Of(const TShortString<N>& field) {
  return platform::AnsiToUtf8(field.View());
}

// A text as it would read after a trip through a record field of `width` bytes.
std::string CutLikeField(const std::string& utf8, std::size_t width) {
  // Converting to ANSI first makes the cut count the bytes a record field holds, not UTF-8 bytes.
  std::string ansi = platform::Utf8ToAnsi(utf8);
  // Only longer texts are shortened; e.g. a 40-byte password checked with width 32 keeps its first
  // 32 bytes, while a 5-byte one passes unchanged.
  if (ansi.size() > width) ansi.resize(width);
  return platform::AnsiToUtf8(ansi);
}

// Accepts only a payload whose length is exactly the encoded length of one TUserEntry; any other
// length is reported as "error" in `j` and no fields are added.
void DescribeUserEntry(std::string_view payload, Json& j) {
  if (payload.size() != SixBitEncodedLength(kUserEntrySize)) {
    j["error"] = "record of " + std::to_string(payload.size()) + " characters, expected " +
                 std::to_string(SixBitEncodedLength(kUserEntrySize));
    return;
  }
  TUserEntry ue{};
  // Decodes into a zeroed record, then copies each text field as UTF-8 and the two numeric fields;
  // the whole record is also given in hex so bytes outside the named fields can be checked.
  DecodeMsgRecord(payload, &ue, sizeof ue);
  j["sAccount"] = Utf8Of(ue.sAccount);
  j["sPassword"] = Utf8Of(ue.sPassword);
  j["sUserName"] = Utf8Of(ue.sUserName);
  j["sSSNo"] = Utf8Of(ue.sSSNo);
  j["sPhone"] = Utf8Of(ue.sPhone);
  j["sQuiz"] = Utf8Of(ue.sQuiz);
  j["sAnswer"] = Utf8Of(ue.sAnswer);
  j["sEMail"] = Utf8Of(ue.sEMail);
  j["sQuiz2"] = Utf8Of(ue.sQuiz2);
  j["sAnswer2"] = Utf8Of(ue.sAnswer2);
  j["sBirthDay"] = Utf8Of(ue.sBirthDay);
  j["sMobilePhone"] = Utf8Of(ue.sMobilePhone);
  j["wIDDay"] = static_cast<int>(ue.wIDDay);  // a copy: the packed field cannot be bound to a reference
  j["nIDMinute"] = static_cast<std::int32_t>(ue.nIDMinute);
  j["record_hex"] = Hex(&ue, sizeof ue);
}

// Decodes the payload as text, converts it to UTF-8 and splits it on tabs; fields get the given
// names in order only when the count matches exactly. E.g. with the three change-password names,
// "a\tb" stores "fields": ["a","b"] and the error "2 fields, expected 3".
void DescribeFields(std::string_view payload, std::initializer_list<const char*> names, Json& j) {
  std::vector<std::string> fields = SplitTabs(platform::AnsiToUtf8(DecodeMsgText(payload)));
  if (fields.size() != names.size()) {
    j["fields"] = fields;
    j["error"] = std::to_string(fields.size()) + " fields, expected " + std::to_string(names.size());
    return;
  }
  std::size_t i = 0;
  for (const char* name : names) j[name] = fields[i++];
}

}  // namespace

// ---- Reply rules ----

std::string ReplySpec::Wire() const {
  if (raw) return text;
  // All three header arguments are zero; the UTF-8 rule text is converted to the ANSI code page
  // before encoding.
  return "#" + EncodeMsgHeader(MakeMsgHeader(msgid, status, 0, 0, 0)) + EncodeMsgText(platform::Utf8ToAnsi(text)) + "!";
}

// Splits at the first two colons only: "508:0:secret" gives msgid 508, status 0, text "secret";
// "504" stops after the msgid with status 0 and empty text; "508:0:a:b" keeps "a:b" as text. The
// "raw:" prefix is checked first, so raw text is never parsed.
ReplySpec ParseReply(std::string_view text) {
  ReplySpec r;
  if (text.substr(0, 4) == "raw:") {
    r.raw = true;
    r.text = text.substr(4);
    return r;
  }
  std::size_t colon = text.find(':');
  r.msgid = ParseInt<std::uint16_t>(text.substr(0, colon), "reply message number");
  if (colon == std::string_view::npos) return r;
  std::string_view rest = text.substr(colon + 1);
  std::size_t colon2 = rest.find(':');
  r.status = ParseInt<std::int32_t>(rest.substr(0, colon2), "reply status");
  if (colon2 != std::string_view::npos) r.text = rest.substr(colon2 + 1);
  return r;
}

// Splits at the first '='; "connect" maps to kOnConnect and any other request must be a uint16
// number. A reply of "none" leaves `replies` empty, e.g. "2002=none" gives request 2002 with no
// replies; a rule without '=' throws.
ReplyRule ParseReplyRule(std::string_view rule) {
  std::size_t eq = rule.find('=');
  if (eq == std::string_view::npos) throw RuleError("reply rule \"" + std::string(rule) + "\" needs REQUEST=REPLY");
  ReplyRule out;
  std::string_view request = rule.substr(0, eq);
  out.request = request == "connect" ? kOnConnect : ParseInt<std::uint16_t>(request, "request message number");
  std::string_view reply = rule.substr(eq + 1);
  if (reply != "none") out.replies.push_back(ParseReply(reply));
  return out;
}

void Options::AddRule(std::string_view text) {
  ReplyRule rule = ParseReplyRule(text);
  // operator[] creates the entry even for a "none" rule, so Answer then finds a rule and sends
  // nothing instead of the in-memory answer.
  auto& list = replies[rule.request];
  // Appends rather than replaces, so several rules for one request accumulate and go out together
  // in one batch.
  list.insert(list.end(), rule.replies.begin(), rule.replies.end());
}

// The body must start with one ASCII digit, the sequence, followed by the encoded header and
// payload. A missing digit gives "seq": null plus an error; a short header keeps the seq and adds
// an error; either error makes Answer send nothing.
Json DescribeRequest(std::string_view body) {
  Json j;
  if (body.empty() || body[0] < '0' || body[0] > '9') {
    j["seq"] = nullptr;
    j["error"] = "no sequence digit";
    return j;
  }
  j["seq"] = body[0] - '0';
  std::string_view rest = body.substr(1);
  if (rest.size() < kEncodedMsgHeaderSize) {
    j["error"] = "header of " + std::to_string(rest.size()) + " characters";
    return j;
  }
  TMsgHeader h = DecodeMsgHeader(rest.substr(0, kEncodedMsgHeaderSize));
  std::string_view payload = rest.substr(kEncodedMsgHeaderSize);
  j["msgid"] = h.MsgId;
  j["status"] = h.Status;
  j["arg1"] = h.Arg1;
  j["arg2"] = h.Arg2;
  j["arg3"] = h.Arg3;
  // Only the three account requests get named fields; any other message id has its whole payload
  // decoded as text and shown as UTF-8.
  switch (h.MsgId) {
    case kMsgNewAccount:
      DescribeUserEntry(payload, j);
      break;
    case kMsgChangePassword:
      DescribeFields(payload, {"sAccount", "sPasswd", "sNewPasswd"}, j);
      break;
    case kMsgGetBackPassword:
      DescribeFields(payload, {"sAccount", "sQuest1", "sAnswer1", "sQuest2", "sAnswer2", "sBirthDay", "sNewPassword"},
                     j);
      break;
    default:
      j["payload"] = platform::AnsiToUtf8(DecodeMsgText(payload));
  }
  return j;
}

// ---- The server ----

struct GateSim::Impl : std::enable_shared_from_this<Impl> {
  struct Conn;

  Impl(asio::io_context& io_context, Options opts, RequestSink requests, EventSink events)
      : io(io_context),
        options(std::move(opts)),
        on_request(std::move(requests)),
        on_event(std::move(events)),
        acceptor(io_context) {}

  void Start() {
    // Uses the throwing asio overloads: a bad address or a taken port raises std::system_error out
    // of the GateSim constructor.
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options.bind), options.port);
    acceptor.open(endpoint.protocol());
#if !defined(_WIN32)
    // A restarted gate listens while old connections linger in TIME_WAIT; on Windows the
    // same option would let a second gate take over the port of the first.
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
#endif
    acceptor.bind(endpoint);
    if (options.refuse) return;  // bound, never listening: the system refuses connections
    acceptor.listen();
    // The accept loop starts only when listening, so in refuse mode no Conn is ever made.
    Accept();
  }

  void Accept();
  void Event(std::string_view text) {
    if (on_event) on_event(text);
  }
  std::vector<ReplySpec> Answer(const Json& request);

  asio::io_context& io;
  Options options;
  RequestSink on_request;
  EventSink on_event;
  asio::ip::tcp::acceptor acceptor;
  // Weak handles, because each Conn already owns Impl through a shared_ptr; expired entries are
  // pruned on each accept.
  std::list<std::weak_ptr<Conn>> conns;
  std::map<std::string, Account> accounts;
  // Set by Stop; the accept callback checks it so the completion that follows closing the acceptor
  // does not re-arm.
  bool stopped = false;
};

struct GateSim::Impl::Conn : std::enable_shared_from_this<Conn> {
  Conn(std::shared_ptr<Impl> owner, asio::ip::tcp::socket s)
      : impl(std::move(owner)), socket(std::move(s)), timer(socket.get_executor()) {}

  // Connect replies are queued before the close_after check, so with close_after 0 they are
  // written first and the socket closes once they drain; without them it closes at once, and the
  // Read started next fails on the closed socket and its Close returns without a second event.
  void Start() {
    const auto& on_connect = impl->options.replies.find(kOnConnect);
    if (on_connect != impl->options.replies.end()) Send(on_connect->second);
    if (impl->options.close_after == 0) CloseWhenDrained();
    Read();
  }

  // Reads up to 4096 bytes at a time; any error closes the connection, with end of stream reported
  // as a client close. Another read is issued only while the socket stays open, so a close made
  // inside TakeRequests ends the loop.
  void Read() {
    auto self = shared_from_this();
    socket.async_read_some(asio::buffer(chunk), [self](std::error_code ec, std::size_t n) {
      if (ec) {
        self->Close(ec == asio::error::eof ? "closed by the client" : "closed: " + ec.message());
        return;
      }
      self->inbox.append(self->chunk.data(), n);
      self->TakeRequests();
      if (self->socket.is_open()) self->Read();
    });
  }

  void TakeRequests() {
    // Loops while a complete frame may be present; a frame with an empty body is skipped, so it
    // gets no reply and is not counted.
    while (socket.is_open() && inbox.find('!') != std::string::npos) {
      TFrameSplit split = TakeFrame(inbox);
      inbox = std::move(split.Rest);
      if (split.Body.empty()) continue;
      Json request = DescribeRequest(split.Body);
      std::vector<ReplySpec> replies = impl->Answer(request);
      Json sent = Json::array();
      // Replies are recorded by msgid, or as "raw", so the printed line shows what was sent
      // without the payload text such as a password.
      for (const ReplySpec& r : replies) sent.push_back(r.raw ? Json("raw") : Json(r.msgid));
      request["replies"] = sent;
      if (impl->on_request) impl->on_request(request);
      Send(replies);
      // Counts every non-empty frame, whether or not it got replies.
      ++answered;
      if (impl->options.close_after > 0 && answered >= impl->options.close_after) CloseWhenDrained();
    }
    CapPendingInput(inbox);
  }

  // Builds one batch: noise, then each reply's wire bytes, cut into pieces of `split` bytes (whole
  // when 0); e.g. 23 bytes with split 5 give pieces of 5, 5, 5, 5 and 3. An empty reply list
  // writes nothing, not even noise; while a write chain runs, new pieces just join its queue.
  void Send(const std::vector<ReplySpec>& replies) {
    if (replies.empty()) return;
    std::string batch = impl->options.noise;
    for (const ReplySpec& r : replies) batch += r.Wire();
    std::size_t piece = impl->options.split == 0 ? batch.size() : impl->options.split;
    for (std::size_t at = 0; at < batch.size(); at += piece) pieces.push_back(batch.substr(at, piece));
    if (!writing) WriteNext(false);
  }

  // The write chain: `writing` stays true from the first piece until the queue is empty. Each
  // completed write calls back with pause_first true, so with splitting every later piece waits
  // split_delay; a batch queued while the chain is idle starts without a pause.
  void WriteNext(bool pause_first) {
    if (pieces.empty()) {
      writing = false;
      if (close_when_drained) Close("closed by the gate");
      return;
    }
    writing = true;
    auto self = shared_from_this();
    if (pause_first && impl->options.split != 0) {
      timer.expires_after(impl->options.split_delay);
      timer.async_wait([self](std::error_code ec) {
        // Close cancels the timer, so a pending pause ends with an error and the chain stops.
        if (!ec && self->socket.is_open()) self->WriteNext(false);
      });
      return;
    }
    // `in_flight` keeps the bytes alive until async_write completes, since asio::buffer only
    // refers to them.
    in_flight = std::move(pieces.front());
    pieces.pop_front();
    asio::async_write(socket, asio::buffer(in_flight), [self](std::error_code ec, std::size_t) {
      if (ec) {
        self->Close("closed: " + ec.message());
        return;
      }
      self->WriteNext(true);
    });
  }

  void CloseWhenDrained() {
    close_when_drained = true;
    // While a write chain runs, the close is left to WriteNext when the queue empties.
    if (!writing) Close("closed by the gate");
  }

  void Close(const std::string& why) {
    // The open check makes Close run once per connection, so its event is reported once; later
    // failing reads or writes land here and return.
    if (!socket.is_open()) return;
    std::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    timer.cancel();
    impl->Event(why);
  }

  std::shared_ptr<Impl> impl;
  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  std::array<char, 4096> chunk{};
  // Bytes received but not yet taken as frames; pending_input sums these.
  std::string inbox;
  std::deque<std::string> pieces;
  std::string in_flight;
  bool writing = false;
  bool close_when_drained = false;
  int answered = 0;
};

void GateSim::Impl::Accept() {
  auto self = shared_from_this();
  // The loop re-arms after every completion, errors included, until Stop sets `stopped`.
  acceptor.async_accept([self](std::error_code ec, asio::ip::tcp::socket socket) {
    if (self->stopped) return;
    if (!ec) {
      auto conn = std::make_shared<Conn>(self, std::move(socket));
      // Pruning before adding keeps the list from growing with closed connections.
      self->conns.remove_if([](const std::weak_ptr<Conn>& c) { return c.expired(); });
      self->conns.push_back(conn);
      self->Event("accepted a connection");
      conn->Start();
    }
    self->Accept();
  });
}

std::vector<ReplySpec> GateSim::Impl::Answer(const Json& request) {
  // A request that failed to decode, or has no msgid, gets no reply.
  if (request.contains("error") || !request.contains("msgid")) return {};
  int msgid = request["msgid"].get<int>();
  if (auto rule = options.replies.find(msgid); rule != options.replies.end()) return rule->second;
  auto reply = [](std::uint16_t id, std::int32_t status, std::string text = {}) {
    ReplySpec r;
    r.msgid = id;
    r.status = status;
    r.text = std::move(text);
    return std::vector<ReplySpec>{r};
  };
  // A missing field reads as an empty string.
  auto field = [&request](const char* name) { return request.value(name, std::string()); };
  switch (msgid) {
    case kMsgNewAccount: {
      std::string name = field("sAccount");
      // An empty name is refused, an existing one is taken; accounts are keyed by the name exactly
      // as it arrives.
      if (name.empty()) return reply(kMsgNewAccountFail, kNewAccountForbidden);
      if (accounts.count(name)) return reply(kMsgNewAccountFail, kNewAccountTaken);
      accounts[name] = Account{field("sPassword"), field("sQuiz"),    field("sAnswer"),
                               field("sQuiz2"),    field("sAnswer2"), field("sBirthDay")};
      return reply(kMsgNewAccountOk, kGateStatusOk);
    }
    case kMsgChangePassword: {
      auto it = accounts.find(field("sAccount"));
      if (it == accounts.end()) return reply(kMsgChangePasswordFail, kChangePasswordNoAccount);
      // The given password is cut to 32 bytes before the comparison; e.g. stored "abc" matches a
      // request of "abc".
      if (it->second.password != CutLikeField(field("sPasswd"), 32)) {
        return reply(kMsgChangePasswordFail, kChangePasswordWrong);
      }
      it->second.password = field("sNewPasswd");
      return reply(kMsgChangePasswordOk, kGateStatusOk);
    }
    case kMsgGetBackPassword: {
      auto it = accounts.find(field("sAccount"));
      if (it == accounts.end()) return reply(kMsgGetBackPasswordFail, kGetBackPasswordNoAccount);
      const Account& a = it->second;
      // The birthday must match (cut to 10 bytes); then either question-and-answer pair is enough,
      // and only both failing is refused.
      if (a.birthday != CutLikeField(field("sBirthDay"), 10)) {
        return reply(kMsgGetBackPasswordFail, kGetBackPasswordMismatch);
      }
      bool first = a.quiz == CutLikeField(field("sQuest1"), 20) && a.answer == CutLikeField(field("sAnswer1"), 12);
      bool second = a.quiz2 == CutLikeField(field("sQuest2"), 20) && a.answer2 == CutLikeField(field("sAnswer2"), 12);
      if (!first && !second) return reply(kMsgGetBackPasswordFail, kGetBackPasswordWrongAnswer);
      // Success carries the stored password as the reply's text.
      return reply(kMsgGetBackPasswordOk, kGateStatusOk, a.password);
    }
    default:
      return {};
  }
}

GateSim::GateSim(asio::io_context& io, Options options, RequestSink on_request, EventSink on_event)
    : impl_(std::make_shared<Impl>(io, std::move(options), std::move(on_request), std::move(on_event))) {
  // Starting in the constructor means a bind failure throws before a GateSim exists, so no
  // destructor runs for it.
  impl_->Start();
}

// Impl can outlive the GateSim until pending callbacks holding it have run.
GateSim::~GateSim() { Stop(); }

// Reads the bound endpoint, so with port 0 it gives the port the system chose; this also works
// when refusing, since the port is bound.
std::uint16_t GateSim::port() const { return impl_->acceptor.local_endpoint().port(); }

std::size_t GateSim::pending_input() const {
  std::size_t n = 0;
  for (const auto& weak : impl_->conns) {
    if (auto conn = weak.lock()) n += conn->inbox.size();
  }
  return n;
}

// Returns the live map, so entries seeded here are what Answer consults.
std::map<std::string, Account>& GateSim::accounts() { return impl_->accounts; }

// A second call returns at once; connections are closed through their own Close, so each reports
// its event.
void GateSim::Stop() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  std::error_code ignored;
  impl_->acceptor.close(ignored);
  for (auto& weak : impl_->conns) {
    if (auto conn = weak.lock()) conn->Close("closed: the gate stops");
  }
  impl_->conns.clear();
}

}  // namespace brevlin::gatesim
