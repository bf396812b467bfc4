// A synchronous HTTP GET: one request per call, the body into memory or into a file. A
// client keeps its connection between calls, so a worker fetching one part after another
// from the same site pays for the connection (and TCP's slow start) once.
// A reply status of 400 or more (other than 401 and 407) is an error, and so is a
// request that has seen no traffic for the silence timeout (reported as status 404,
// the way the launcher's peers expect a dead site to look).
//
// Requests block the calling thread. On the thread that installed a wait pump (the main
// thread, see SetHttpWaitPump) the client calls the pump every few milliseconds while
// it waits, so windows repaint and sockets are served during a blocking download.
//
// Linux: libcurl. Windows: WinHTTP behind the same interface (to come).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin::platform {

inline constexpr std::chrono::milliseconds kDefaultHttpSilence{30000};

struct HttpOptions {
  // Sent as the User-Agent header; empty sends the client's own.
  std::string UserAgent;
  // Ask caches on the way not to answer from a stored copy (Cache-Control and Pragma).
  bool NoCache = false;
  // A request that receives nothing for this long is abandoned (HttpStatusError 404).
  std::chrono::milliseconds SilenceTimeout = kDefaultHttpSilence;
  // A longer body ends the request with HttpTransferError (none: no limit), as soon as
  // the announced length or the bytes received pass it.
  std::optional<std::uint64_t> MaxBody;
  // Bytes of the body received so far, and the announced total when the reply has one.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> OnProgress;
  // When given and set (from any thread), a running request stops within a tenth of a
  // second and fails with HttpTransferError, as does every later one.
  const std::atomic<bool>* Abort = nullptr;
};

struct HttpResponse {
  int Status = 0;  // the final status after redirections: 2xx, 3xx without a target, 401 or 407
};

// The server answered with an error status, or went silent (404).
class HttpStatusError : public std::runtime_error {
 public:
  HttpStatusError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// No usable reply: bad address, name not found, connection refused or reset, a body cut
// short, or a target file that cannot be written.
class HttpTransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One client serves one request at a time; give each thread its own.
class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;

  // GET url; the body replaces `body`. Only http and https addresses (redirections
  // included) are followed. Throws HttpStatusError or HttpTransferError.
  HttpResponse Get(std::string_view url, std::string& body);
  HttpResponse Get(std::string_view url, std::vector<std::uint8_t>& body);

  // GET url into `file` (created or replaced). On failure the file is removed again.
  HttpResponse GetToFile(std::string_view url, const std::filesystem::path& file);

  // Resumes a download that broke off: GET url asking for the bytes from `offset` on.
  // A 206 reply is appended to the first `offset` bytes of `file`; a 200 reply (the
  // server ignored the range) rewrites the file from its start. Progress counts the bytes
  // of the whole resource, so a resumed download reports from `offset` on. On failure the
  // file keeps what it received, for the next try (offset 0 included: a missing file is
  // created). An offset past the file's end throws HttpTransferError.
  HttpResponse GetToFileFrom(std::string_view url, const std::filesystem::path& file, std::uint64_t offset);

  const HttpOptions& Options() const { return options_; }
  // The body limit of the requests from now on (each download may have its own).
  void SetMaxBody(std::optional<std::uint64_t> limit) { options_.MaxBody = limit; }

  // The library's handles, kept from one request to the next; opaque outside the client.
  struct Connection;

 private:
  HttpOptions options_;
  std::unique_ptr<Connection> connection_;
};

// Installs `pump` as the wait pump of the calling thread (the thread running the event
// loop), replacing any earlier one; an empty function removes it. Requests on other
// threads never call it, and a request made from inside the pump does not call it again.
void SetHttpWaitPump(std::function<void()> pump);

}  // namespace brevlin::platform
