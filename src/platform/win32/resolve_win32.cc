#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/resolve.h"
#include "platform/resolve_addrinfo.h"

namespace brevlin::platform {
namespace {

// getaddrinfo needs Winsock started; the start is held for the life of the program.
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
  return detail::FirstIPv4OrName(host);
}

}  // namespace brevlin::platform
