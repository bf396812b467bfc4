// How the micro-client service fetches from the operator's resource site. Every download
// worker (and the version-package fetch) owns one fetcher, so transfers never share a
// connection's state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brevlin {

// The browser the resource site has always seen.
inline constexpr const char* kMiniUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

class IResourceFetcher {
 public:
  virtual ~IResourceFetcher() = default;
  // GET Url (caches on the way asked not to answer), the body into Body. Throws a
  // std::exception describing the failure: transport error, a request that went silent
  // or was aborted, a reply status of 400 or more other than 401 and 407, or a body
  // longer than MaxBody (stopped as soon as its announced length or the bytes received
  // pass it, so no more than MaxBody bytes are ever held).
  virtual void Get(const std::string& Url, std::vector<std::uint8_t>& Body, std::uint64_t MaxBody) = 0;
  // From any thread: a running Get fails soon, and so does every later one.
  virtual void Abort() = 0;
};

using TFetcherFactory = std::function<std::unique_ptr<IResourceFetcher>()>;

// The platform's HTTP client with the resource site's user agent. Only where the
// platform has one (see CMake: brevlin_mini_http).
std::unique_ptr<IResourceFetcher> MakeHttpResourceFetcher();

}  // namespace brevlin
