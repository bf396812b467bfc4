// The parts of the HTTP client that do not depend on the library below it.
#include "platform/http_client.h"

#include <algorithm>
#include <mutex>
#include <span>
#include <thread>

#include "platform/http_transfer.h"
#include "platform/platform_state.h"
#include "platform/random_access_file.h"

namespace brevlin::platform {
namespace {

using http_transfer::BodySink;

// A body announced longer than this still arrives, only without the room made up front.
constexpr std::uint64_t kMaxReserve = std::uint64_t{256} << 20;

// A sink that fills a container of bytes, made room for up front; never more room than
// the body limit allows.
template <class Bytes>
BodySink SinkInto(Bytes& received, std::optional<std::uint64_t> max_body) {
  const std::uint64_t most_reserved = std::min(kMaxReserve, max_body.value_or(kMaxReserve));
  return BodySink{[&received, most_reserved](std::uint64_t announced) {
                    if (announced <= most_reserved) received.reserve(static_cast<std::size_t>(announced));
                  },
                  {},
                  [&received](const char* data, std::size_t n) {
                    // As the container's own type, so the bytes go over in one block copy.
                    const auto* bytes = reinterpret_cast<const typename Bytes::value_type*>(data);
                    received.insert(received.end(), bytes, bytes + n);
                    return true;
                  }};
}

// A failed request leaves `body` as it was.
template <class Bytes>
HttpResponse GetInto(HttpClient::Connection& connection, const HttpOptions& options, std::string_view url,
                     Bytes& body) {
  Bytes received;
  HttpResponse response = http_transfer::Perform(connection, options, url, SinkInto(received, options.MaxBody));
  body = std::move(received);
  return response;
}

// Names a file in a message; as UTF-8, which a Windows name always converts to.
std::string PathText(const std::filesystem::path& file) {
  std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

// A download's file, written at a position the reply decides.
class DownloadFile {
 public:
  DownloadFile(const std::filesystem::path& file, FileAccess access) : path_(file) {
    if (!file_.Open(file, access)) {
      throw HttpTransferError((access == FileAccess::Create ? "cannot create " : "cannot open ") + PathText(file));
    }
  }

  // Drops everything from `at` on and writes from there.
  bool CutAt(std::uint64_t at) {
    std::error_code ec;
    std::filesystem::resize_file(path_, at, ec);
    position_ = at;
    return !ec;
  }

  void Close() { file_.Close(); }

  bool Write(const char* data, std::size_t n) {
    std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(data), n);
    if (!file_.WriteAt(BytePieces(&piece, 1), static_cast<std::int64_t>(position_))) return false;
    position_ += n;
    return true;
  }

 private:
  std::filesystem::path path_;
  RandomAccessFile file_;
  std::uint64_t position_ = 0;
};

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

HttpResponse HttpClient::Get(std::string_view url, std::string& body) {
  return GetInto(*connection_, options_, url, body);
}

HttpResponse HttpClient::Get(std::string_view url, std::vector<std::uint8_t>& body) {
  return GetInto(*connection_, options_, url, body);
}

HttpResponse HttpClient::GetToFile(std::string_view url, const std::filesystem::path& file) {
  DownloadFile out(file, FileAccess::Create);
  try {
    return http_transfer::Perform(
        *connection_, options_, url,
        BodySink{{}, {}, [&out](const char* data, std::size_t n) { return out.Write(data, n); }});
  } catch (...) {
    out.Close();  // Windows removes no file that is open
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    throw;
  }
}

HttpResponse HttpClient::GetToFileFrom(std::string_view url, const std::filesystem::path& file, std::uint64_t offset) {
  std::error_code size_error;
  std::uint64_t have = std::filesystem::file_size(file, size_error);
  if (size_error) have = 0;
  if (offset > have) throw HttpTransferError(PathText(file) + " holds fewer bytes than the resume offset");
  // An existing file keeps its bytes: where writing starts is known once the reply's status is.
  DownloadFile out(file, size_error ? FileAccess::Create : FileAccess::ReadWrite);
  bool started = false;
  // Only a 2xx reply touches the file. The body of any other is an error page: it is read
  // and dropped, and the bytes already fetched stay for the next try.
  bool discard = false;
  auto begin = [&](int status) -> std::optional<std::uint64_t> {
    started = true;
    if (!IsSuccess(status)) {
      discard = true;
      return 0;
    }
    std::uint64_t at = status == 206 ? offset : 0;
    if (!out.CutAt(at)) return std::nullopt;
    return at;
  };
  auto write = [&](const char* data, std::size_t n) { return discard || out.Write(data, n); };
  HttpResponse response = http_transfer::Perform(*connection_, options_, url, BodySink{{}, begin, write}, offset);
  // A reply without a body may not have been announced to `begin`: the whole resource is
  // empty now, or the server kept to the range and had nothing more to send.
  if (!started && IsSuccess(response.Status)) begin(response.Status);
  return response;
}

void SetHttpWaitPump(std::function<void()> pump) {
  HttpWaitPump& p = State().WaitPump;
  std::lock_guard lock(p.Lock);
  p.Thread = std::this_thread::get_id();
  p.Pump = std::move(pump);
}

}  // namespace brevlin::platform
