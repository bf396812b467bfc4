#include "gate/client_socket.h"

#include <array>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

namespace brevlin {

// One connection or connection attempt. Pending handlers hold it alive; `owner` is
// cleared when the socket lets go of it, so late handlers of a closed or replaced link
// return without touching the socket object (which may be gone by then).
struct TuClientSocket::Link {
  explicit Link(asio::io_context& io) : socket(io), timer(io) {}

  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  TuClientSocket* owner = nullptr;
  bool connected = false;
  bool timed_out = false;
  std::array<char, 8192> chunk{};
  std::string received;
  std::string outgoing;  // queued behind the write in flight
  std::string in_flight;
  bool writing = false;
};

TuClientSocket::TuClientSocket(asio::io_context& io) : FIo(io) {}

TuClientSocket::~TuClientSocket() { Drop(); }

bool TuClientSocket::Active() const { return FLink && FLink->connected; }

std::shared_ptr<TuClientSocket::Link> TuClientSocket::Drop() {
  std::shared_ptr<Link> link = std::move(FLink);
  if (link) {
    link->owner = nullptr;
    std::error_code ignored;
    link->timer.cancel();
    link->socket.close(ignored);
  }
  return link;
}

void TuClientSocket::Fail(TErrorEvent event, std::error_code code) {
  Drop();
  if (OnError) OnError(*this, event, code);
}

void TuClientSocket::Open() {
  if (FLink) return;
  auto link = std::make_shared<Link>(FIo);
  link->owner = this;
  FLink = link;
  StartConnect(link);
}

void TuClientSocket::StartConnect(const std::shared_ptr<Link>& link) {
  std::error_code ec;
  asio::ip::address_v4 address = asio::ip::make_address_v4(FAddress, ec);
  if (!ec && (FPort <= 0 || FPort > 65535)) ec = std::make_error_code(std::errc::invalid_argument);
  if (ec) {
    // Reported from the loop, like every other outcome of Open.
    asio::post(FIo, [link, ec] {
      if (link->owner) link->owner->Fail(eeConnect, ec);
    });
    return;
  }
  link->timer.expires_after(FConnectTimeout);
  link->timer.async_wait([link](std::error_code wait_ec) {
    if (wait_ec || !link->owner || link->connected) return;
    link->timed_out = true;
    std::error_code ignored;
    link->socket.close(ignored);  // completes the connect with operation_aborted
  });
  asio::ip::tcp::endpoint endpoint(address, static_cast<std::uint16_t>(FPort));
  link->socket.async_connect(endpoint, [link](std::error_code connect_ec) {
    TuClientSocket* self = link->owner;
    if (!self) return;
    link->timer.cancel();
    if (link->timed_out) connect_ec = asio::error::timed_out;
    if (connect_ec) {
      self->Fail(eeConnect, connect_ec);
      return;
    }
    link->connected = true;
    self->StartRead(link);
    if (self->OnConnect) self->OnConnect(*self);
  });
}

void TuClientSocket::StartRead(const std::shared_ptr<Link>& link) {
  link->socket.async_read_some(asio::buffer(link->chunk), [link](std::error_code ec, std::size_t n) {
    TuClientSocket* self = link->owner;
    if (!self) return;
    if (ec == asio::error::eof) {
      self->Drop();
      if (self->OnDisconnect) self->OnDisconnect(*self);
      return;
    }
    if (ec) {
      self->Fail(eeReceive, ec);
      return;
    }
    link->received.append(link->chunk.data(), n);
    // The next read is armed first, so data keeps arriving while OnRead runs a nested
    // loop (a modal message box); the handler may also close or destroy the socket.
    self->StartRead(link);
    if (self->OnRead) self->OnRead(*self);
  });
}

std::size_t TuClientSocket::SendText(std::string_view text) {
  if (!Active() || text.empty()) return 0;
  FLink->outgoing.append(text);
  if (!FLink->writing) StartWrite(FLink);
  return text.size();
}

void TuClientSocket::StartWrite(const std::shared_ptr<Link>& link) {
  link->in_flight.swap(link->outgoing);
  link->outgoing.clear();
  link->writing = true;
  asio::async_write(link->socket, asio::buffer(link->in_flight), [link](std::error_code ec, std::size_t) {
    link->writing = false;
    TuClientSocket* self = link->owner;
    if (!self) return;
    if (ec) {
      self->Fail(eeSend, ec);
      return;
    }
    link->in_flight.clear();
    if (!link->outgoing.empty()) self->StartWrite(link);
  });
}

std::string TuClientSocket::ReceiveText() {
  if (!FLink) return {};
  std::string out;
  out.swap(FLink->received);
  return out;
}

void TuClientSocket::Close() {
  bool was_connected = Active();
  Drop();
  if (was_connected && OnDisconnect) OnDisconnect(*this);
}

}  // namespace brevlin
