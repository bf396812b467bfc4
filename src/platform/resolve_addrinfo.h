// The lookup both implementations of ResolveHost share: getaddrinfo and inet_ntop have
// the same form in the POSIX and the Winsock API. Included only by
// linux/resolve_linux.cc and win32/resolve_win32.cc, after their socket headers.
#pragma once

#include <memory>
#include <string>

namespace brevlin::platform::detail {

inline std::string FirstIPv4OrName(const std::string& host) {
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

}  // namespace brevlin::platform::detail
