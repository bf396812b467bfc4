/*
 * An empty name is returned unchanged; otherwise detail::FirstIPv4OrName decides the result.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/resolve.h"
#include "platform/resolve_addrinfo.h"

namespace brevlin::platform {

std::string ResolveHost(std::string_view name) {
  std::string host(name);
  if (host.empty()) return host;
  return detail::FirstIPv4OrName(host);
}

}  // namespace brevlin::platform
