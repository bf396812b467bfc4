// The parts of the HTTP client that do not depend on the library below it.
#include "platform/http_client.h"

#include "platform/http_transfer.h"

namespace brevlin::platform {
namespace {

using http_transfer::BodySink;

// A sink that fills a container of bytes, made room for up front.
template <class Bytes>
BodySink SinkInto(Bytes& received) {
  return BodySink{[&received](std::uint64_t announced) { received.reserve(static_cast<std::size_t>(announced)); },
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
  HttpResponse response = http_transfer::Perform(connection, options, url, SinkInto(received));
  body = std::move(received);
  return response;
}

}  // namespace

HttpResponse HttpClient::Get(std::string_view url, std::string& body) {
  return GetInto(*connection_, options_, url, body);
}

HttpResponse HttpClient::Get(std::string_view url, std::vector<std::uint8_t>& body) {
  return GetInto(*connection_, options_, url, body);
}

}  // namespace brevlin::platform
