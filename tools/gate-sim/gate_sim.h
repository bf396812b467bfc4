// brevlin-gate-sim's server: a login gate that speaks the launcher's account protocol
// over TCP. It keeps accounts in memory and answers as a gate does (create, change and
// recover passwords), unless reply rules say otherwise; it can also split its replies,
// put noise before them, close connections or refuse them, so every situation of the
// launcher's gate connection can be played. Runs on the caller's io_context.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace asio {
class io_context;
}

namespace brevlin::gatesim {

// Request lines keep their fields in the order they were filled: "seq", "msgid", ...
using Json = nlohmann::ordered_json;

class RuleError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// One reply the gate writes.
struct ReplySpec {
  bool raw = false;  // write `text` exactly as given, no framing
  std::uint16_t msgid = 0;
  std::int32_t status = 0;
  std::string text;  // raw text, or the payload (UTF-8; 508: the password)

  // The bytes on the wire: "#" + encoded header + encoded payload + "!", or the raw text.
  std::string Wire() const;
};

// "504", "507:-1", "508:0:secret", "raw:#!"; "none" gives no reply (nullopt-like: empty
// vector from ParseReplyList). Throws RuleError.
ReplySpec ParseReply(std::string_view text);

// Key of the replies written right after a connection is accepted, before any request.
inline constexpr int kOnConnect = -1;

// "2003=507:-1" → (2003, reply); "connect=raw:..." → (kOnConnect, reply); "2002=none" →
// (2002, no reply). Throws RuleError.
struct ReplyRule {
  int request = 0;
  std::vector<ReplySpec> replies;  // empty: the request gets no reply
};
ReplyRule ParseReplyRule(std::string_view rule);

struct Options {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port
  // Replies by request number (or kOnConnect); several replies for one request go out
  // in one write. Requests without a rule get the in-memory gate's answer.
  std::map<int, std::vector<ReplySpec>> replies;
  std::string noise;                          // written before each batch of replies
  std::size_t split = 0;                      // write in pieces of this many bytes (0: whole)
  std::chrono::milliseconds split_delay{50};  // pause between pieces
  int close_after = -1;                       // close a connection after this many requests (0: at once)
  bool refuse = false;                        // bind the port but never listen: connects are refused

  // Adds a rule given as text (see ParseReplyRule).
  void AddRule(std::string_view rule);
};

// One account the in-memory gate knows.
struct Account {
  std::string password, quiz, answer, quiz2, answer2, birthday;  // UTF-8
};

class GateSim {
 public:
  // Called with one JSON object per request, in arrival order.
  using RequestSink = std::function<void(const Json&)>;
  // Connection events ("accepted", "closed") for the operator's console.
  using EventSink = std::function<void(std::string_view)>;

  // Binds (and listens unless refusing). Throws std::system_error when the port is taken.
  GateSim(asio::io_context& io, Options options, RequestSink on_request, EventSink on_event = {});
  ~GateSim();
  GateSim(const GateSim&) = delete;
  GateSim& operator=(const GateSim&) = delete;

  std::uint16_t port() const;
  // Bytes received on open connections and not yet taken as requests.
  std::size_t pending_input() const;
  // Accounts by lower-case name; tests may seed them.
  std::map<std::string, Account>& accounts();
  // Stops listening and closes every connection.
  void Stop();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Decodes one request body (sequence digit + encoded header + encoded payload) into the
// JSON line the simulator prints. Exposed for tests of the printout.
Json DescribeRequest(std::string_view body);

}  // namespace brevlin::gatesim
