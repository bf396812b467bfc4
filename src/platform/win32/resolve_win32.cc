#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

#include "platform/resolve.h"

namespace brevlin::platform {
namespace {

// getaddrinfo needs Winsock started; the count is held for the life of the program.
struct WinsockStarted {
  WinsockStarted() {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  bool ok = false;
};

}  // namespace

std::string ResolveHost(std::string_view name) {
  static const WinsockStarted winsock;
  std::string host(name);
  if (host.empty() || !winsock.ok) return host;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return host;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) return text;
  }
  return host;
}

}  // namespace brevlin::platform
