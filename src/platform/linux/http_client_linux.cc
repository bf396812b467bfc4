/*
 * Runs one HTTP GET through libcurl for http_transfer::Perform. A multi-handle loop lets the
 * caller abort, time out on silence and pump its own events between polls. One Transfer record is
 * shared by the body, header and progress callbacks. They record the time of the last traffic,
 * enforce MaxBody, hand the body to the BodySink and report progress shifted by the resume offset.
 * After the loop, the recorded flags and libcurl's result become exceptions, as do statuses of 400
 * and up other than 401 and 407. HttpClient keeps the handles in a Connection across requests.
 */
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/http_client.h"
#include "platform/http_transfer.h"
#include "platform/http_wait.h"

namespace brevlin::platform {
namespace {

using Clock = std::chrono::steady_clock;

using http_transfer::BodySink;
using http_wait::Aborted;
using http_wait::PollInterval;
using http_wait::PumpOnce;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // When the lambda throws, std::call_once leaves the flag unset, so the next request tries the
    // initialisation again.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw HttpTransferError("libcurl cannot start");
  });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State shared with libcurl's callbacks during one request.
struct Transfer {
  CURL* easy = nullptr;
  BodySink sink;
  const HttpOptions* options = nullptr;
  Clock::time_point last_traffic = Clock::now();
  std::uint64_t received = 0;
  std::uint64_t body_offset = 0;  // added to what progress reports for a resumed body
  bool sink_failed = false;
  bool too_long = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  t->last_traffic = Clock::now();
  // The limit is checked before writing, so the sink never gets bytes past MaxBody. With MaxBody
  // 100, received 80 and a chunk of 30, 110 > 100 stops the transfer.
  if (t->options->MaxBody && t->received + n > *t->options->MaxBody) {
    t->too_long = true;
    return 0;
  }
  // begin runs once, on the first body chunk, with the response status. A missing offset refuses
  // the body, and a returned offset shifts all later progress reports.
  if (t->received == 0 && t->sink.begin) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    std::optional<std::uint64_t> offset = t->sink.begin(static_cast<int>(status));
    if (!offset) {
      t->sink_failed = true;
      return 0;
    }
    t->body_offset = *offset;
  }
  if (t->received == 0 && t->sink.reserve) {
    curl_off_t announced = -1;
    // Only a positive announced length reaches reserve; -1 means the length is unknown.
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0) {
      t->sink.reserve(static_cast<std::uint64_t>(announced));
    }
  }
  if (!t->sink.write(data, n)) {
    t->sink_failed = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  t->received += n;
  return n;
}

std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  // Header bytes also count as traffic, so a slow header stream does not trip the silence timeout.
  static_cast<Transfer*>(user)->last_traffic = Clock::now();
  return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (Aborted(*t->options)) return 1;  // libcurl stops with CURLE_ABORTED_BY_CALLBACK
  if (t->options->OnProgress && dlnow > 0) {
    std::optional<std::uint64_t> total;
    // With body_offset 1000, dltotal 500 and dlnow 200, progress reports 1200 of 1500.
    if (dltotal > 0) total = t->body_offset + static_cast<std::uint64_t>(dltotal);
    t->options->OnProgress(t->body_offset + static_cast<std::uint64_t>(dlnow), total);
  }
  return 0;
}

}  // namespace

// The multi handle holds the connection cache: kept with the easy handle, the next
// request to the same site goes over the connection the last one left open.
struct HttpClient::Connection {
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<CURLM, MultiDeleter> multi;
};

HttpResponse http_transfer::Perform(HttpClient::Connection& connection, const HttpOptions& options,
                                    std::string_view url, BodySink sink, std::uint64_t range_from) {
  InitCurlOnce();
  if (Aborted(options)) throw HttpTransferError("request aborted");
  // The handles are made on first use and kept for the next request on this Connection.
  if (!connection.easy) connection.easy.reset(curl_easy_init());
  if (!connection.multi) connection.multi.reset(curl_multi_init());
  if (!connection.easy || !connection.multi) throw HttpTransferError("libcurl cannot create a request");
  CURLM* multi = connection.multi.get();
  CURL* e = connection.easy.get();
  curl_easy_reset(e);  // nothing of the last request's settings carries over

  Transfer transfer;
  transfer.easy = e;
  transfer.sink = std::move(sink);
  transfer.options = &options;

  std::string address(url);
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  if (options.NoCache) {
    headers.reset(curl_slist_append(headers.release(), "Cache-Control: no-cache"));
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
  }
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // no proxy from the environment
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (!options.UserAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options.UserAgent.c_str());
  if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  // "N-" asks for the bytes from N to the end. It is sent only when range_from > 0, so a fresh
  // download has no Range header.
  std::string range = std::to_string(range_from) + "-";
  if (range_from > 0) curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  // Progress reporting must be switched on, or OnProgress never runs and aborts are only seen
  // between polls.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  // A reply that announces a longer body is refused before its body is read.
  if (options.MaxBody) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*options.MaxBody));

  curl_multi_add_handle(multi, e);
  // detach is declared after transfer, so it is destroyed first. The handle leaves the multi
  // handle on every way out, including throws, before the callbacks' Transfer goes away.
  struct Detach {
    CURLM* multi;
    CURL* easy;
    ~Detach() { curl_multi_remove_handle(multi, easy); }
  } detach{multi, e};

  int running = 1;
  while (true) {
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) throw HttpTransferError(std::string("libcurl failed: ") + curl_multi_strerror(mc));
    // running reaches 0 once the transfer has finished, whether it succeeded or failed.
    if (running == 0) break;
    if (Aborted(options)) throw HttpTransferError("request aborted");
    // Silence is measured from the last header or body byte, or from the Transfer's creation when
    // nothing has come yet. It is reported as status 404.
    if (Clock::now() - transfer.last_traffic >= options.SilenceTimeout) {
      throw HttpStatusError(404, "no reply for " + std::to_string(options.SilenceTimeout.count()) + " ms");
    }
    // PumpOnce's result picks the poll wait; curl_multi_poll returns earlier when a socket becomes
    // ready.
    bool pumping = PumpOnce();
    int wait_ms = static_cast<int>(PollInterval(options, pumping).count());
    curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
  }

  CURLcode result = CURLE_OK;
  int left = 0;
  // All messages are drained; the result of the last finished transfer is kept.
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg == CURLMSG_DONE) result = msg->data.result;
  }
  // The size check comes first because OnBody's refusal also surfaces from libcurl as a write
  // error. Without this order it would be reported as a generic libcurl failure.
  if (transfer.too_long || result == CURLE_FILESIZE_EXCEEDED) {
    throw HttpTransferError("the reply is longer than allowed");
  }
  if (transfer.sink_failed) throw HttpTransferError("the received data cannot be stored");
  if (result != CURLE_OK) throw HttpTransferError(curl_easy_strerror(result));

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // 401 and 407 are returned as responses instead of thrown.
  if (status >= 400 && status != 401 && status != 407) {
    throw HttpStatusError(static_cast<int>(status), "HTTP status " + std::to_string(status));
  }
  return HttpResponse{static_cast<int>(status)};
}

// The Connection exists from construction, but its libcurl handles are made only by the first
// Perform.
HttpClient::HttpClient(HttpOptions options)
    : options_(std::move(options)), connection_(std::make_unique<Connection>()) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

}  // namespace brevlin::platform
