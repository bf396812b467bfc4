/*
 * Runs a loopback HTTP/1.1 server on its own thread for tests. One io_context, run by a background
 * thread, accepts connections. Each connection gets a coroutine that reads request heads, records
 * each request, and looks up a canned reply by exact target. It then writes that reply, applying
 * any configured delay, silence, truncation or slow chunking. Routes and the request log are
 * shared between the test thread and the server thread, so every access to them holds the mutex.
 * The constructor queues the accept loop before starting the thread, and the destructor stops the
 * loop and joins the thread.
 */
#include "support/http_test_server.h"

#include <asio.hpp>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/text.h"

namespace brevlin::testing {

using asio::ip::tcp;

namespace {

// getline splits the head on '\n', so each header line still ends in the '\r' of its CRLF. Both
// the name and the value go through this trim with kSpaceTabCr.
std::string TrimHeader(std::string_view s) { return std::string(Trim(s, kSpaceTabCr)); }

HttpRequestRecord ParseRequest(const std::string& head) {
  HttpRequestRecord record;
  std::istringstream in(head);
  std::string line;
  std::getline(in, line);
  std::istringstream first(line);
  // The request line "GET /a?b=1 HTTP/1.1" gives method "GET" and target "/a?b=1". The version
  // word is left unread.
  first >> record.method >> record.target;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    // Lines without a colon, such as the blank line that ends the head, are skipped.
    if (colon == std::string::npos) continue;
    // Names are lower-cased so tests can look headers up by one spelling. A repeated header keeps
    // only its last value.
    record.headers[LowerAscii(TrimHeader(line.substr(0, colon)))] = TrimHeader(line.substr(colon + 1));
  }
  return record;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    default:
      // Statuses not listed above still get a reason phrase, this placeholder word.
      return "Status";
  }
}

}  // namespace

struct HttpTestServer::Impl {
  asio::io_context io;
  // Port 0 lets the system pick a free port. Port() reads the chosen one back from the acceptor.
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::string, HttpReply> routes;
  std::vector<HttpRequestRecord> requests;
  std::size_t connections = 0;  // accepted so far (server thread only)

  // Records every request, routed or not, before the lookup. The reply is returned by copy so it
  // can be used after the lock is released. Unknown targets get 404 with the body "not found".
  HttpReply Lookup(const HttpRequestRecord& record) {
    std::lock_guard lock(mutex);
    requests.push_back(record);
    auto it = routes.find(record.target);
    if (it != routes.end()) return it->second;
    HttpReply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
  }

  asio::awaitable<void> Serve(tcp::socket socket, std::size_t connection) {
    try {
      asio::streambuf buffer;
      for (;;) {
        // async_read_until may read past the blank line. head_size covers only the head, and
        // consume() leaves the extra bytes in buffer for the next request on a kept-alive
        // connection.
        std::size_t head_size = co_await asio::async_read_until(socket, buffer, "\r\n\r\n", asio::use_awaitable);
        std::string head(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + head_size);
        buffer.consume(head_size);
        HttpRequestRecord record = ParseRequest(head);
        record.connection = connection;
        HttpReply reply = Lookup(record);
        // A false result ends the coroutine without a shutdown. Destroying the socket closes it.
        if (!co_await Answer(socket, reply)) co_return;
        // Without keep_alive, one request per connection. With it, the loop waits for the next
        // head.
        if (!reply.keep_alive) break;
      }
      asio::error_code ignored;
      socket.shutdown(tcp::socket::shutdown_both, ignored);
    } catch (const std::exception&) {
      // The client went away; nothing to do.
    }
  }

  // Sends the reply with its faults; false when the connection is to end without more.
  static asio::awaitable<bool> Answer(tcp::socket& socket, const HttpReply& reply) {
    // Runs on the server thread before any delay, so a test sees the request arrive even when the
    // reply is held back.
    if (reply.on_request) reply.on_request();
    asio::steady_timer timer(socket.get_executor());
    if (reply.delay.count() > 0) {
      timer.expires_after(reply.delay);
      co_await timer.async_wait(asio::use_awaitable);
    }
    // Nothing is written. The socket closes when Serve returns.
    if (reply.close_without_reply) co_return false;
    if (reply.silent) {
      timer.expires_after(reply.silent_for);
      co_await timer.async_wait(asio::use_awaitable);
      co_return false;
    }
    // Content-Length always gives the full body size, even when truncate_after cuts what is sent.
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n" +
                           "Content-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                           (reply.keep_alive ? "" : "Connection: close\r\n");
    for (const auto& [name, value] : reply.headers) response += name + ": " + value + "\r\n";
    response += "\r\n";
    co_await asio::async_write(socket, asio::buffer(response), asio::use_awaitable);
    std::string_view body = reply.body;
    if (reply.truncate_after) body = body.substr(0, *reply.truncate_after);
    // With chunk_size 0 the body goes in one write. The max with 1 keeps the step above zero for
    // an empty body. For example, a 10-byte body with chunk_size 4 goes out as 4, 4 and 2 bytes,
    // each preceded by chunk_pause.
    std::size_t piece = reply.chunk_size > 0 ? reply.chunk_size : std::max<std::size_t>(body.size(), 1);
    for (std::size_t at = 0; at < body.size(); at += piece) {
      if (reply.chunk_pause.count() > 0) {
        timer.expires_after(reply.chunk_pause);
        co_await timer.async_wait(asio::use_awaitable);
      }
      co_await asio::async_write(socket, asio::buffer(body.substr(at, piece)), asio::use_awaitable);
    }
    // After a truncated body the connection is dropped, so the client sees fewer bytes than
    // announced.
    co_return !reply.truncate_after;
  }

  asio::awaitable<void> Accept() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
      // Pre-increment numbers the first connection 1. Each connection runs detached, alongside the
      // accept loop.
      asio::co_spawn(io, Serve(std::move(socket), ++connections), asio::detached);
    }
  }
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
  // Queued before run() starts, so the loop has work at once. The accept loop never ends, so run()
  // returns only on stop().
  asio::co_spawn(impl_->io, impl_->Accept(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpTestServer::~HttpTestServer() {
  // stop() makes run() return and abandons pending coroutines. The join must finish before impl_
  // and its io_context are destroyed.
  impl_->io.stop();
  impl_->thread.join();
}

void HttpTestServer::Route(std::string target, HttpReply reply) {
  std::lock_guard lock(impl_->mutex);
  // A later call for the same target replaces the reply. It may be called while serving and
  // applies from the next lookup.
  impl_->routes[std::move(target)] = std::move(reply);
}

std::uint16_t HttpTestServer::Port() const { return impl_->acceptor.local_endpoint().port(); }

std::string HttpTestServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + std::string(target);
}

std::vector<HttpRequestRecord> HttpTestServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a snapshot copied under the lock, so the test can read it while the server keeps
  // appending.
  return impl_->requests;
}

std::size_t HttpTestServer::RequestCount(std::string_view target) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::count_if(impl_->requests.begin(), impl_->requests.end(),
                                                [&](const HttpRequestRecord& r) { return r.target == target; }));
}

std::string RefusedUrl(std::string_view target) {
  // Bind a port, then free it: nothing listens there afterwards.
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  auto port = acceptor.local_endpoint().port();
  acceptor.close();
  return "http://127.0.0.1:" + std::to_string(port) + std::string(target);
}

}  // namespace brevlin::testing
