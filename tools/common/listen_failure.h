// Why a tool could not listen on an address and port, in words an operator can act on:
// a taken port is the usual case (a launcher or another simulator already runs), and
// "--port 0" is the way out.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace brevlin::tools {

// One line for the error message; `addressOption` names the option that gave the address.
inline std::string ListenFailureText(const std::string& address, std::uint16_t port, const std::error_code& ec,
                                     const std::string& addressOption) {
  std::string text = "cannot listen on " + address + ":" + std::to_string(port);
  if (!ec) return text;  // the reason has gone by the time it was asked for
  text += ": ";
  if (ec == asio::error::address_in_use) {
    return text + "the port is in use (another program listens there); --port 0 picks a free one";
  }
  if (ec == asio::error::access_denied) {
    return text + "not allowed (ports below 1024 need privileges); --port 0 picks a free one";
  }
  if (ec == asio::error::invalid_argument) return text + addressOption + " is not an IP address";
  return text + ec.message();
}

// Opens, binds and listens the way a server does, then closes again: the reason a listen
// just failed (none when the port has come free since).
inline std::error_code ProbeListen(const std::string& address, std::uint16_t port) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io);
  std::error_code ec;
  const asio::ip::address ip = asio::ip::make_address(address, ec);
  if (ec) return ec;
  const asio::ip::tcp::endpoint endpoint(ip, port);
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return ec;
#if !defined(_WIN32)
  acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
#endif
  acceptor.bind(endpoint, ec);
  if (ec) return ec;
  acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return ec;
}

}  // namespace brevlin::tools
