// WinHTTP in asynchronous mode: its callbacks only queue what happened, and the calling
// thread drives the request from that queue. So the caller's thread is free between
// events to run the wait pump, watch the abort flag and the silence timeout, and walk
// away from a request WinHTTP is still busy with.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "base/url_text.h"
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

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

struct HandleCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// An address cut into what WinHTTP asks for separately.
struct Target {
  bool Secure = false;
  std::wstring Host;
  INTERNET_PORT Port = 0;
  std::wstring Path;  // path and query
};

Target Crack(const std::string& url) {
  std::wstring wide = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
      parts.dwHostNameLength == 0) {
    throw HttpTransferError("not a usable address: " + UrlWithoutPassword(url));
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    throw HttpTransferError("only http and https addresses are fetched: " + UrlWithoutPassword(url));
  }
  Target t;
  t.Secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  t.Host.assign(parts.lpszHostName, parts.dwHostNameLength);
  t.Port = parts.nPort;
  t.Path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  t.Path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (t.Path.empty() || t.Path[0] != L'/') t.Path.insert(0, 1, L'/');
  return t;
}

// A path without its "." and ".." segments, the way a browser reads it.
std::string WithoutDotSegments(const std::string& path) {
  std::vector<std::string> kept;
  std::size_t start = 1;  // past the leading "/"
  while (true) {
    std::size_t end = path.find('/', start);
    std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    bool last = end == std::string::npos;
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const std::string& segment : kept) out += "/" + segment;
  return out.empty() ? "/" : out;
}

// Where a redirection leads: its Location read against the address that sent it.
std::string ResolveLocation(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  auto scheme_end = base.find("://");
  if (location.starts_with("//")) return base.substr(0, scheme_end + 1) + location;
  auto authority_end = base.find('/', scheme_end + 3);
  std::string origin = base.substr(0, authority_end);
  std::string path = location;
  if (!location.starts_with("/")) {
    std::string directory = authority_end == std::string::npos ? "/" : base.substr(authority_end);
    directory = directory.substr(0, directory.find_first_of("?#"));
    path = directory.substr(0, directory.rfind('/') + 1) + location;
  }
  std::size_t query = path.find_first_of("?#");
  return origin + WithoutDotSegments(path.substr(0, query)) + (query == std::string::npos ? "" : path.substr(query));
}

constexpr int kMaxRedirections = 10;
constexpr DWORD kReadChunk = 64 * 1024;

// What WinHTTP's callbacks report, queued for the requesting thread. Shared with the
// callbacks, which may still come after the requesting thread has given a request up:
// the last reference goes when WinHTTP closes the request handle.
struct Events {
  struct Event {
    DWORD Status = 0;
    DWORD Length = 0;  // bytes read or available
    DWORD Error = 0;   // for a request error
  };
  std::mutex Lock;
  std::condition_variable Arrived;
  std::deque<Event> Queue;
  Clock::time_point LastTraffic = Clock::now();
  std::vector<char> Buffer = std::vector<char>(kReadChunk);  // WinHTTP reads into it
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* events = reinterpret_cast<std::shared_ptr<Events>*>(context);
  if (events == nullptr) return;
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    std::unique_ptr<std::shared_ptr<Events>> last(events);  // the callbacks' reference goes
    return;
  }
  Events::Event e;
  e.Status = status;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      e.Length = length;
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      e.Error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      break;
    default: {
      // Progress of the connection itself: counts as traffic, nothing to act on.
      std::lock_guard lock((*events)->Lock);
      (*events)->LastTraffic = Clock::now();
      return;
    }
  }
  std::lock_guard lock((*events)->Lock);
  (*events)->LastTraffic = Clock::now();
  (*events)->Queue.push_back(e);
  (*events)->Arrived.notify_all();
}

std::optional<std::wstring> QueryText(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::optional<std::uint64_t> ContentLength(HINTERNET request) {
  auto text = QueryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (wchar_t c : *text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return n;
}

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "cannot connect";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "name not found";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "connection reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "no valid reply";
    case ERROR_WINHTTP_TIMEOUT:
      return "timed out";
    default:
      return "WinHTTP error " + std::to_string(error);
  }
}

}  // namespace

// The session holds WinHTTP's pool of kept-alive connections; the connection handle
// stays with the site it was made for, so the next request to that site goes over the
// connection the last one left open.
struct HttpClient::Connection {
  Handle Session;
  Handle Site;
  bool SiteSecure = false;
  std::wstring SiteHost;
  INTERNET_PORT SitePort = 0;
};

namespace {

// One request, from sending it to the end of its body, or until it is given up.
class Exchange {
 public:
  Exchange(HttpClient::Connection& connection, const HttpOptions& options)
      : connection_(connection), options_(options), events_(std::make_shared<Events>()) {}
  ~Exchange() { Close(); }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Sends the request and waits for the reply's headers; returns the status.
  int Start(const Target& target, std::uint64_t range_from) {
    HINTERNET site = Site(target);
    DWORD flags = target.Secure ? WINHTTP_FLAG_SECURE : 0;
    request_ = WinHttpOpenRequest(site, L"GET", target.Path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
    if (request_ == nullptr) throw HttpTransferError("WinHTTP cannot create a request");
    // Redirections are followed here, not by WinHTTP, so the count and the schemes
    // allowed are the same on every version of it.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof(no_redirects));
    // The silence timeout is watched here; WinHTTP's own limits only end work that was
    // given up already.
    int limit = static_cast<int>(std::min<std::int64_t>(options_.SilenceTimeout.count() + 1000, 0x7fffffff));
    WinHttpSetTimeouts(request_, limit, limit, limit, limit);

    auto context = std::make_unique<std::shared_ptr<Events>>(events_);
    if (WinHttpSetStatusCallback(request_, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
      throw HttpTransferError("WinHTTP refuses the status callback");
    }
    DWORD_PTR value = reinterpret_cast<DWORD_PTR>(context.get());
    if (!WinHttpSetOption(request_, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof(value))) {
      throw HttpTransferError("WinHTTP refuses the request context");
    }
    context.release();  // OnStatus frees it when the handle closes

    std::wstring headers;
    if (options_.NoCache) headers += L"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
    if (range_from > 0) headers += L"Range: bytes=" + std::to_wstring(range_from) + L"-\r\n";
    if (!WinHttpSendRequest(request_, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      Fail(GetLastError());
    }
    Await(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
    if (!WinHttpReceiveResponse(request_, nullptr)) Fail(GetLastError());
    Await(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);

    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      throw HttpTransferError("no status in the reply");
    }
    announced_ = ContentLength(request_);
    return static_cast<int>(status);
  }

  std::optional<std::string> Location() {
    auto text = QueryText(request_, WINHTTP_QUERY_LOCATION);
    if (!text || text->empty()) return std::nullopt;
    return Narrow(*text);
  }

  // Reads the body into `sink`; progress counts from `offset` (a resumed body's start).
  void ReadBody(BodySink& sink, std::uint64_t offset) {
    if (options_.MaxBody && announced_ && *announced_ > *options_.MaxBody) {
      throw HttpTransferError("the reply is longer than allowed");
    }
    if (sink.reserve && announced_ && *announced_ > 0) sink.reserve(*announced_);
    std::uint64_t received = 0;
    while (true) {
      if (!WinHttpReadData(request_, events_->Buffer.data(), kReadChunk, nullptr)) Fail(GetLastError());
      DWORD n = Await(WINHTTP_CALLBACK_STATUS_READ_COMPLETE).Length;
      if (n == 0) break;
      if (options_.MaxBody && received + n > *options_.MaxBody) {
        throw HttpTransferError("the reply is longer than allowed");
      }
      if (!sink.write(events_->Buffer.data(), n)) throw HttpTransferError("the received data cannot be stored");
      received += n;
      if (options_.OnProgress) {
        std::optional<std::uint64_t> total;
        if (announced_) total = offset + *announced_;
        options_.OnProgress(offset + received, total);
      }
    }
    if (announced_ && received != *announced_) throw HttpTransferError("the reply's body was cut short");
  }

  // Gives the request back to WinHTTP: it ends it in its own time.
  void Close() {
    if (request_ == nullptr) return;
    WinHttpCloseHandle(request_);
    request_ = nullptr;
  }

 private:
  HINTERNET Site(const Target& target) {
    HttpClient::Connection& c = connection_;
    if (!c.Session) {
      c.Session.reset(WinHttpOpen(options_.UserAgent.empty() ? nullptr : Wide(options_.UserAgent).c_str(),
                                  WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                  WINHTTP_FLAG_ASYNC));
      if (!c.Session) throw HttpTransferError("WinHTTP cannot start");
    }
    if (!c.Site || c.SiteHost != target.Host || c.SitePort != target.Port || c.SiteSecure != target.Secure) {
      c.Site.reset(WinHttpConnect(c.Session.get(), target.Host.c_str(), target.Port, 0));
      if (!c.Site) throw HttpTransferError("WinHTTP cannot reach " + Narrow(target.Host));
      c.SiteHost = target.Host;
      c.SitePort = target.Port;
      c.SiteSecure = target.Secure;
    }
    return c.Site.get();
  }

  [[noreturn]] void Fail(DWORD error) {
    if (Aborted(options_)) throw HttpTransferError("request aborted");
    throw HttpTransferError(ErrorText(error));
  }

  // Waits for `wanted`, pumping, watching the abort flag and the silence timeout.
  Events::Event Await(DWORD wanted) {
    while (true) {
      if (Aborted(options_)) throw HttpTransferError("request aborted");
      std::optional<Events::Event> e;
      Clock::time_point last_traffic;
      {
        std::lock_guard lock(events_->Lock);
        if (!events_->Queue.empty()) {
          e = events_->Queue.front();
          events_->Queue.pop_front();
        }
        last_traffic = events_->LastTraffic;
      }
      if (e) {
        if (e->Status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) Fail(e->Error);
        if (e->Status == wanted) return *e;
        continue;
      }
      if (Clock::now() - last_traffic >= options_.SilenceTimeout) {
        throw HttpStatusError(404, "no reply for " + std::to_string(options_.SilenceTimeout.count()) + " ms");
      }
      bool pumping = PumpOnce();
      std::unique_lock lock(events_->Lock);
      events_->Arrived.wait_for(lock, PollInterval(options_, pumping), [this] { return !events_->Queue.empty(); });
    }
  }

  HttpClient::Connection& connection_;
  const HttpOptions& options_;
  std::shared_ptr<Events> events_;
  HINTERNET request_ = nullptr;
  std::optional<std::uint64_t> announced_;
};

bool IsRedirection(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HttpResponse http_transfer::Perform(HttpClient::Connection& connection, const HttpOptions& options,
                                    std::string_view url, BodySink sink, std::uint64_t range_from) {
  if (Aborted(options)) throw HttpTransferError("request aborted");
  std::string address(url);
  for (int redirections = 0;; ++redirections) {
    Target target = Crack(address);
    Exchange exchange(connection, options);
    int status = exchange.Start(target, range_from);
    if (IsRedirection(status)) {
      if (auto location = exchange.Location()) {
        if (redirections == kMaxRedirections) throw HttpTransferError("too many redirections");
        address = ResolveLocation(address, *location);
        continue;
      }
    }
    if (status >= 400 && status != 401 && status != 407) {
      throw HttpStatusError(status, "HTTP status " + std::to_string(status));
    }
    std::uint64_t offset = 0;
    if (sink.begin) {
      auto start = sink.begin(status);
      if (!start) throw HttpTransferError("the received data cannot be stored");
      offset = *start;
    }
    // These replies have no body, whatever length they announce.
    if (status == 204 || status == 304 || status < 200) return HttpResponse{status};
    exchange.ReadBody(sink, offset);
    return HttpResponse{status};
  }
}

HttpClient::HttpClient(HttpOptions options)
    : options_(std::move(options)), connection_(std::make_unique<Connection>()) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

}  // namespace brevlin::platform
