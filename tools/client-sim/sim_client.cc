/*
 * Keeps one TCP connection for a simulated client. Requests are framed and queued in FOutbox,
 * which is drained by one async_write at a time, while a read loop appends incoming bytes to
 * FInput and passes each decoded record to OnNotice. Connect starts the read loop and flushes
 * anything queued before the connection came up. Every completion handler holds a shared_ptr to
 * the client, so the object lives until its last pending operation ends, and FClosed makes both
 * loops stop.
 */
#include "sim_client.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>

namespace brevlin::sim {

using asio::ip::tcp;

// The constructor is private, so callers can only get shared ownership, which shared_from_this in
// the handlers requires.
std::shared_ptr<TSimClient> TSimClient::Create(asio::io_context& Io, int Id) {
  return std::shared_ptr<TSimClient>(new TSimClient(Io, Id));
}

void TSimClient::Connect(const std::string& Address, std::uint16_t Port) {
  // An unparsable address is reported through OnConnected with the parse error, and nothing is
  // started.
  std::error_code bad;
  const tcp::endpoint endpoint(asio::ip::make_address(Address, bad), Port);
  if (bad) {
    if (OnConnected) OnConnected(bad);
    return;
  }
  FSocket.async_connect(endpoint, [self = shared_from_this()](std::error_code ec) {
    if (!ec) {
      std::error_code ignored;
      // Turns off Nagle batching so each small request goes out at once; a failure here is
      // ignored.
      self->FSocket.set_option(tcp::no_delay(true), ignored);
      self->FConnected = true;
    }
    if (self->OnConnected) self->OnConnected(ec);
    if (!ec) {
      self->Read();
      // Requests queued before the connection came up are sent now, because SendRaw writes only
      // once FConnected is set.
      if (!self->FOutbox.empty()) self->WriteNext();
    }
  });
}

void TSimClient::Send(const TMiniResRequest& Request) { SendRaw(FrameRecord(EncodeRequest(Request))); }

void TSimClient::ReportReload(const std::string& Library) {
  TMiniResRequest report;
  report._Type = rqReloaded;
  report.FileName = TResName(Library);
  Send(report);
}

void TSimClient::SendRaw(std::string Bytes) {
  if (FClosed) return;
  FOutbox.push_back(std::move(Bytes));
  // Only one write is in flight at a time; while one is, the new entry waits for the completion
  // handler.
  if (FConnected && !FWriting) WriteNext();
}

void TSimClient::WriteNext() {
  // The front entry stays in the deque until its write completes, so the buffer remains valid; it
  // is popped only on success.
  FWriting = true;
  asio::async_write(FSocket, asio::buffer(FOutbox.front()),
                    [self = shared_from_this()](std::error_code ec, std::size_t) {
                      self->FWriting = false;
                      if (self->FClosed) return;
                      if (ec) {
                        self->Closed();
                        return;
                      }
                      self->FOutbox.pop_front();
                      if (!self->FOutbox.empty()) self->WriteNext();
                    });
}

void TSimClient::Read() {
  FSocket.async_read_some(asio::buffer(FReadBuffer), [self = shared_from_this()](std::error_code ec, std::size_t n) {
    if (self->FClosed) return;
    if (ec) {
      self->Closed();
      return;
    }
    // Counted before records are dispatched, so a want asked from inside OnNotice records this
    // read's number.
    ++self->FReadCount;
    self->FInput.append(self->FReadBuffer.data(), n);
    TakeRecords(self->FInput, [&](const TMiniResRecord& record) {
      if (self->OnNotice) self->OnNotice(DecodeNotify(record));
    });
    // OnNotice may have closed the client, so the loop re-arms only if it is still open.
    if (!self->FClosed) self->Read();
  });
}

// Error path: it closes the socket and, unlike Close, calls OnClosed; FClosed makes repeat calls
// no-ops.
void TSimClient::Closed() {
  if (FClosed) return;
  FClosed = true;
  FConnected = false;
  std::error_code ignored;
  FSocket.close(ignored);
  if (OnClosed) OnClosed();
}

// Local shutdown. It never calls OnClosed, and pending handlers see FClosed and return.
void TSimClient::Close() {
  if (FClosed) return;
  FClosed = true;
  FConnected = false;
  std::error_code ignored;
  FSocket.shutdown(tcp::socket::shutdown_both, ignored);
  FSocket.close(ignored);
}

}  // namespace brevlin::sim
