// What the two HTTP clients (libcurl, WinHTTP) share below the interface: where a reply's
// body goes, and the one request each of them performs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/http_client.h"

namespace brevlin::platform::http_transfer {

// Where a reply's body goes. `reserve` hears the announced length before the first bytes
// (so the body is not copied over and over while it grows; how much room it makes is its
// own choice); `begin` hears the final status (whatever it is) before the first body
// byte, and may go unheard when the reply has no body; it returns where the body's first
// byte sits in the whole resource (0, or the range start of a 206 reply), or no value
// when the body cannot be taken; `write` takes the bytes.
struct BodySink {
  std::function<void(std::uint64_t)> reserve;
  std::function<std::optional<std::uint64_t>(int status)> begin;
  std::function<bool(const char*, std::size_t)> write;
};

// One GET with the client's rules (status, silence, abort, progress, body limit),
// asking for the bytes from `range_from` on when it is not 0. Each OS file defines it.
HttpResponse Perform(HttpClient::Connection& connection, const HttpOptions& options, std::string_view url,
                     BodySink sink, std::uint64_t range_from = 0);

}  // namespace brevlin::platform::http_transfer
