// The local resource server: game clients connect over TCP (127.0.0.128:10555 by
// default), send 213-byte requests and receive notices. Every accept, read and
// disconnect runs on the main event loop; notices may be sent from any thread.
//
// Each connected client gets a number, the lowest power of two that no other connected
// client holds (1, 2, 4, ... 2^31; 0 once all 32 are taken). ClientFlag is the OR of the
// numbers of the connected clients; a library lock is released when its mask of clients
// that have reloaded equals it.
//
// Lock order: the owner's locked-library list may be held while a notice is sent (that
// takes the send lock), never the other way round; the client list's lock is never held
// together with another.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mini/mini_res_request.h"

namespace asio {
class io_context;
}

namespace brevlin {

inline constexpr const char* kLocalServerAddress = "127.0.0.128";
inline constexpr std::uint16_t kLocalServerPort = 10555;

// What the server tells its owner, always on the main event loop.
struct TLocalServerEvents {
  // A request arrived; its Data holds the number of the connection it came from.
  std::function<void(std::unique_ptr<TMiniResRequest> Request)> OnRequest;
  // A client connected (its number is in ClientFlag already) or left (its number has
  // been taken out of ClientFlag already).
  std::function<void(std::uint32_t ClientNumber)> OnConnect;
  std::function<void(std::uint32_t ClientNumber)> OnDisconnect;
  // Debug traces (text, verbosity).
  std::function<void(std::string_view Text, int Verbosity)> Trace;
};

class TLocalServer {
 public:
  TLocalServer(asio::io_context& Io, TLocalServerEvents Events);
  // Closes the listening socket and every connection. Runs on the main event loop's
  // thread, or while that loop does not run.
  ~TLocalServer();
  TLocalServer(const TLocalServer&) = delete;
  TLocalServer& operator=(const TLocalServer&) = delete;

  // Listens on Address:Port (port 0 picks a free one). While listening already, does
  // nothing. A failure goes to the log, and the server stays closed.
  bool Start(const std::string& Address = kLocalServerAddress, std::uint16_t Port = kLocalServerPort);
  void Stop();

  bool Listening() const;
  // The listening port, 0 while closed.
  std::uint16_t Port() const;
  // Connected clients, 0 while closed.
  int ClientCount() const;
  std::uint32_t ClientFlag() const;

  // Sends one notice to every client connected now, from any thread. Notices sent from
  // different threads never interleave, and each thread's notices keep their order.
  // Nothing happens while the server is closed. FileName is cut to 200 characters.
  // A notice is kept once for all clients until each has been sent it; a client that
  // does not read and falls 16 MiB of notices behind is disconnected.
  void BoardCastIdent(std::int32_t IDent, std::string_view FileName = {});

  // The client number of a connection that is still open (any thread).
  std::optional<std::uint32_t> ClientNumberOf(std::uint32_t Connection) const;

  // Bytes of notices accepted but not yet handed to the operating system, counted for
  // each client (main thread).
  std::size_t PendingSends() const;

  struct State;

 private:
  std::shared_ptr<State> FState;
};

// The client number for a new connection given the numbers of the connected ones.
std::uint32_t ChooseClientNumber(const std::function<bool(std::uint32_t Candidate)>& Taken);

}  // namespace brevlin
