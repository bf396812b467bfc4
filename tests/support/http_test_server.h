// A small HTTP/1.1 server on loopback for tests, with faults on demand: any status,
// a delay before the reply, silence (the request is read and never answered), a body
// cut short, a body sent slowly in pieces, a connection closed without a reply.
// Every request is recorded with the connection it came on. A connection carries one
// request ("Connection: close") unless its reply keeps it alive for the next.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin::testing {

struct HttpReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};           // wait before answering
  bool silent = false;                          // read the request, answer nothing ...
  std::chrono::milliseconds silent_for{10000};  // ... and hang up after this long (a client that waits fails)
  bool close_without_reply = false;             // close the connection as soon as the request is read
  std::optional<std::size_t> truncate_after;    // announce the whole body, send this many bytes, close
  std::size_t chunk_size = 0;                   // send the body in pieces of this size ...
  std::chrono::milliseconds chunk_pause{0};     // ... with this pause before each piece
  std::function<void()> on_request;             // runs on the server thread when the request arrives
  bool keep_alive = false;                      // leave the connection open for another request
};

struct HttpRequestRecord {
  std::string method;
  std::string target;                          // as sent: path and query
  std::map<std::string, std::string> headers;  // names in lower case
  std::size_t connection = 0;                  // 1 for the first connection accepted, and so on
};

class HttpTestServer {
 public:
  HttpTestServer();  // listens on 127.0.0.1, a free port
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // Answers requests whose target equals `target` (path with query, if any). Requests
  // for other targets get 404.
  void Route(std::string target, HttpReply reply);
  std::uint16_t Port() const;
  std::string Url(std::string_view target) const;  // "http://127.0.0.1:<port>" + target
  std::vector<HttpRequestRecord> Requests() const;
  std::size_t RequestCount(std::string_view target) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An address on loopback where nothing listens: connecting is refused.
std::string RefusedUrl(std::string_view target);

}  // namespace brevlin::testing
