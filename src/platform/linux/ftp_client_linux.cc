#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "base/url_text.h"
#include "platform/ftp_client.h"

namespace brevlin::platform {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Transfer {
  std::FILE* out = nullptr;
  const FtpOptions* options = nullptr;
  bool write_failed = false;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (std::fwrite(data, 1, n, t->out) != n) {
    t->write_failed = true;
    return 0;
  }
  return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->options->OnProgress && now > 0) {
    std::optional<std::uint64_t> all;
    if (total > 0) all = static_cast<std::uint64_t>(total);
    t->options->OnProgress(static_cast<std::uint64_t>(now), all);
  }
  return 0;
}

}  // namespace

void FtpGetToFile(std::string_view url, const std::filesystem::path& file, const FtpOptions& options) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) throw FtpError("libcurl cannot create a request");
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) throw FtpError("cannot create " + file.string());

  Transfer transfer{out.get(), &options};
  std::string address(url);
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  // Silence: less than one byte per second over the whole timeout.
  long silence_s = std::max<long>(1, static_cast<long>(options.SilenceTimeout.count() / 1000));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, silence_s);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, silence_s);

  CURLcode result = curl_easy_perform(e);
  bool closed = std::fclose(out.release()) == 0;
  if (result != CURLE_OK || transfer.write_failed || !closed) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (transfer.write_failed || !closed) throw FtpError("cannot write " + file.string());
    throw FtpError(std::string(curl_easy_strerror(result)) + ": " + UrlWithoutPassword(address));
  }
}

}  // namespace brevlin::platform
