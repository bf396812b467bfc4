// One simulated game client: a TCP connection to the launcher's local resource server
// that sends 213-byte requests and receives notices, as the game client does. Everything
// runs on the io_context's thread; callbacks are called there.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "mini/mini_res_request.h"

namespace brevlin::sim {

class TSimClient : public std::enable_shared_from_this<TSimClient> {
 public:
  static std::shared_ptr<TSimClient> Create(asio::io_context& Io, int Id);

  std::function<void(std::error_code)> OnConnected;
  std::function<void(const TMiniResNotify&)> OnNotice;
  std::function<void()> OnClosed;

  void Connect(const std::string& Address, std::uint16_t Port);
  void Send(const TMiniResRequest& Request);
  // The reload report (type 3) for a library named by a 10006 notice.
  void ReportReload(const std::string& Library);
  // Any bytes, for tests of the framing.
  void SendRaw(std::string Bytes);
  void Close();

  int Id() const { return FId; }
  bool Connected() const { return FConnected; }
  // Reads completed so far; notices of one read were all sent before it began.
  std::uint64_t ReadCount() const { return FReadCount; }

 private:
  TSimClient(asio::io_context& Io, int Id) : FSocket(Io), FId(Id) {}
  void Read();
  void WriteNext();
  void Closed();

  asio::ip::tcp::socket FSocket;
  int FId;
  bool FConnected = false;
  bool FClosed = false;
  std::uint64_t FReadCount = 0;
  std::string FInput;
  std::array<char, 16 * 1024> FReadBuffer{};
  std::deque<std::string> FOutbox;
  bool FWriting = false;
};

}  // namespace brevlin::sim
