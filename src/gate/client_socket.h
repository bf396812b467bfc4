// TuClientSocket: the non-blocking TCP client of the login-gate link. It runs on the
// caller's asio::io_context (the main event loop) and reports what happens through four
// events, as the window-message socket of the desktop platform does:
//   OnConnect     the connection is established
//   OnDisconnect  the peer closed the connection, or Close() ended an established one
//   OnError       connecting, sending or receiving failed; the socket is closed after it
//                 (without OnDisconnect)
//   OnRead        data arrived; ReceiveText() takes it
// Events run inside the io_context's handlers, never inside Open or SendText. A handler
// may Close, Open again or destroy the socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace asio {
class io_context;
}

namespace brevlin {

// Which operation an error event comes from.
enum TErrorEvent : std::uint8_t { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept };

class TuClientSocket {
 public:
  using TSocketNotifyEvent = std::function<void(TuClientSocket& Socket)>;
  using TSocketErrorEvent =
      std::function<void(TuClientSocket& Socket, TErrorEvent ErrorEvent, std::error_code& ErrorCode)>;

  // How long a connection attempt may take before it fails as timed out.
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{21000};

  explicit TuClientSocket(asio::io_context& io);
  ~TuClientSocket();  // closes without events
  TuClientSocket(const TuClientSocket&) = delete;
  TuClientSocket& operator=(const TuClientSocket&) = delete;

  // Dotted IPv4 text; any other text makes the next Open fail with an error event.
  void SetAddress(std::string_view address) { FAddress = address; }
  const std::string& Address() const { return FAddress; }
  void SetPort(int port) { FPort = port; }
  int Port() const { return FPort; }
  void SetConnectTimeout(std::chrono::milliseconds timeout) { FConnectTimeout = timeout; }

  // Starts connecting to Address:Port. Does nothing while a connection is open or being
  // made. The outcome arrives as OnConnect or OnError.
  void Open();

  // Ends the connection or the attempt. An established connection reports OnDisconnect
  // before Close returns; an attempt in progress is dropped silently.
  void Close();

  // The connection is established and not closed.
  bool Active() const;
  bool Connected() const { return Active(); }

  // Queues text for sending (the socket writes all of it in order). Returns the number of
  // bytes queued, 0 when the socket is not active.
  std::size_t SendText(std::string_view text);

  // Everything received since the last call.
  std::string ReceiveText();

  TSocketNotifyEvent OnConnect;
  TSocketNotifyEvent OnDisconnect;
  TSocketErrorEvent OnError;
  TSocketNotifyEvent OnRead;

 private:
  struct Link;
  void StartConnect(const std::shared_ptr<Link>& link);
  void StartRead(const std::shared_ptr<Link>& link);
  void StartWrite(const std::shared_ptr<Link>& link);
  std::shared_ptr<Link> Drop();
  void Fail(TErrorEvent event, std::error_code code);

  asio::io_context& FIo;
  std::string FAddress;
  int FPort = 0;
  std::chrono::milliseconds FConnectTimeout = kDefaultConnectTimeout;
  std::shared_ptr<Link> FLink;  // the current connection or attempt
};

}  // namespace brevlin
