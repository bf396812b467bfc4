#include "mini/local_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "base/sync_obj.h"
#include "crypto/keys.h"
#include "log/logger.h"
#include "mini/mini_texts.h"
#include "stored/mini_texts.h"

namespace brevlin {
namespace {

// Notices kept for clients that have not taken them yet, for all clients together (each
// notice is kept once). A client that falls this far behind does not read: it is dropped
// rather than letting the notices pile up in the launcher's memory.
constexpr std::size_t kMaxQueuedNotices = (std::size_t{16} << 20) / kMiniResFramedSize;
// What the system may hold for one client that does not read. Left to itself it grows a
// loopback send buffer to megabytes per client; with a few thousand clients the system's
// TCP memory runs out, and from then on every notice waits in the launcher.
constexpr int kSocketSendBuffer = 64 * 1024;
// Notices handed to a socket in one write.
constexpr std::size_t kWriteBatch = 32;
constexpr std::size_t kReadChunk = 16 * 1024;

using asio::ip::tcp;
using TNotice = std::shared_ptr<const std::string>;

}  // namespace

// One connected game client. It holds no buffers of its own beyond input that does not
// make a whole message yet: reads go through the server's one buffer, notices stay in
// the server's log until every client has been sent them.
struct TClientSession {
  explicit TClientSession(tcp::socket s) : Socket(std::move(s)) {}

  tcp::socket Socket;
  std::string SocektData;  // received and not yet taken as messages
  std::uint32_t ClientNumber = 0;
  std::uint32_t Connection = 0;  // tells connections apart in queued requests
  std::uint64_t NextNotice = 0;  // sequence number of the next notice to send it
  std::size_t InFlight = 0;      // notices from NextNotice on that a write is sending
  bool Closed = false;
};

using TSessionPtr = std::shared_ptr<TClientSession>;

// Every notice broadcast and not yet sent to every client, in broadcast order.
struct TNoticeLog {
  std::deque<TNotice> Items;
  std::uint64_t First = 0;  // sequence number of Items.front()
  std::uint64_t End() const { return First + Items.size(); }
};

struct TLocalServer::State : std::enable_shared_from_this<TLocalServer::State> {
  State(asio::io_context& io, TLocalServerEvents events) : Io(io), Events(std::move(events)), Acceptor(io) {}

  asio::io_context& Io;
  TLocalServerEvents Events;
  tcp::acceptor Acceptor;
  TGList<TSessionPtr> m_ClientList;  // changed on the main loop only, under its lock
  mutable TFixedCriticalSection m_SocketSendLock;
  TNoticeLog Notices;                         // under m_SocketSendLock
  std::atomic<bool> SendPosted{false};        // a pass over the clients is on its way to the loop
  std::array<char, kReadChunk> ReadBuffer{};  // main loop only
  std::atomic<bool> Listening{false};
  std::atomic<std::uint16_t> Port{0};
  std::atomic<std::uint32_t> m_ClientFlag{0};
  std::atomic<int> ClientCount{0};
  std::uint32_t LastConnection = 0;
  bool TrimPosted = false;  // main loop only
  bool Stopped = false;     // main loop only

  void Trace(const std::string& text) const {
    if (Events.Trace) Events.Trace(text, 1);
  }

  void Accept() {
    Acceptor.async_accept([self = shared_from_this()](std::error_code ec, tcp::socket socket) {
      if (self->Stopped) return;
      if (ec) {
        if (ec == asio::error::operation_aborted) return;
        // Out of descriptors or the like: try again shortly instead of spinning.
        auto timer = std::make_shared<asio::steady_timer>(self->Io, std::chrono::milliseconds(100));
        timer->async_wait([self, timer](std::error_code) {
          if (!self->Stopped) self->Accept();
        });
        return;
      }
      self->Connected(std::move(socket));
      self->Accept();
    });
  }

  void Connected(tcp::socket socket) {
    std::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    socket.set_option(asio::socket_base::send_buffer_size(kSocketSendBuffer), ignored);
    socket.non_blocking(true, ignored);
    auto session = std::make_shared<TClientSession>(std::move(socket));
    session->ClientNumber = ChooseClientNumber([this](std::uint32_t candidate) {
      for (const auto& other : m_ClientList) {
        if (other->ClientNumber == candidate) return true;
      }
      return false;
    });
    if (++LastConnection == 0) ++LastConnection;
    session->Connection = LastConnection;
    {
      std::lock_guard lock(m_SocketSendLock);
      session->NextNotice = Notices.End();  // notices from now on
    }
    m_ClientFlag.fetch_or(session->ClientNumber);
    {
      std::lock_guard lock(m_ClientList.CriticalSection);
      m_ClientList.push_back(session);
    }
    ++ClientCount;
    if (Events.OnConnect) Events.OnConnect(session->ClientNumber);
    Trace(mini_texts::FormatText(mini_texts::kClientConnected, static_cast<unsigned>(session->ClientNumber)));
    Read(session);
  }

  // Waits until the client has sent something, then reads it into the shared buffer.
  void Read(const TSessionPtr& session) {
    session->Socket.async_wait(tcp::socket::wait_read, [self = shared_from_this(), session](std::error_code ec) {
      if (self->Stopped || session->Closed) return;
      std::size_t n = 0;
      if (!ec) n = session->Socket.read_some(asio::buffer(self->ReadBuffer), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        self->Read(session);
        return;
      }
      if (ec) {
        self->Close(session);  // the end of the connection, or a failure
        return;
      }
      self->Received(*session, n);
      self->Read(session);
    });
  }

  void Received(TClientSession& session, std::size_t n) {
    session.SocektData.append(ReadBuffer.data(), n);
    try {
      TakeRecords(session.SocektData, [&](const TMiniResRecord& record) {
        auto request = std::make_unique<TMiniResRequest>(DecodeRequest(record));
        request->Data = session.Connection;
        if (Events.OnRequest) Events.OnRequest(std::move(request));
      });
    } catch (const std::exception& e) {
      session.SocektData.clear();
      TLogger::AddLog(DecryptText(stored::mini::kLocalServerReadFailed) + e.what(), llMessage);
    }
    // A client between messages holds no input room.
    if (session.SocektData.empty()) session.SocektData.shrink_to_fit();
  }

  // The disconnect handling: the number is released and the session freed.
  void Close(const TSessionPtr& session) {
    if (session->Closed) return;
    session->Closed = true;
    std::error_code ignored;
    session->Socket.close(ignored);
    m_ClientFlag.fetch_and(~session->ClientNumber);
    if (Events.OnDisconnect) Events.OnDisconnect(session->ClientNumber);
    {
      std::lock_guard lock(m_ClientList.CriticalSection);
      std::erase(m_ClientList, session);
    }
    --ClientCount;
    TrimSoon();  // the notices it still had to get may go
  }

  // Any thread: keeps the notice for every connected client and has the loop send it.
  void Publish(TNotice message) {
    {
      std::lock_guard lock(m_SocketSendLock);
      Notices.Items.push_back(std::move(message));
      if (Notices.Items.size() > kMaxQueuedNotices) {  // the client that has not taken it is dropped
        Notices.Items.pop_front();
        ++Notices.First;
      }
    }
    if (SendPosted.exchange(true)) return;
    asio::post(Io, [self = shared_from_this()] {
      self->SendPosted = false;
      if (self->Stopped) return;
      const std::vector<TSessionPtr> sessions(self->m_ClientList.begin(), self->m_ClientList.end());
      for (const auto& session : sessions) self->WriteQueued(session);
      self->Trim();
    });
  }

  // Hands the session's next notices to its socket, unless a write is under way. A
  // client that has missed notices (they were dropped while it did not read) is dropped.
  void WriteQueued(const TSessionPtr& session) {
    if (session->Closed) return;
    auto batch = std::make_shared<std::vector<TNotice>>();
    bool missed = false;
    {
      std::lock_guard lock(m_SocketSendLock);
      const std::uint64_t next = session->NextNotice + session->InFlight;
      missed = next < Notices.First;
      for (std::uint64_t n = next;
           !missed && session->InFlight == 0 && n < Notices.End() && batch->size() < kWriteBatch; ++n) {
        batch->push_back(Notices.Items[static_cast<std::size_t>(n - Notices.First)]);
      }
    }
    if (missed) {
      Trace(mini_texts::FormatText(mini_texts::kClientNotReading, static_cast<unsigned>(session->ClientNumber)));
      Close(session);
      return;
    }
    if (batch->empty()) return;
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(batch->size());
    for (const auto& m : *batch) buffers.emplace_back(asio::buffer(*m));
    session->InFlight = batch->size();
    asio::async_write(session->Socket, buffers,
                      [self = shared_from_this(), session, batch](std::error_code ec, std::size_t) {
                        session->NextNotice += session->InFlight;
                        session->InFlight = 0;
                        if (self->Stopped || session->Closed) return;
                        if (ec) {
                          self->Close(session);
                          return;
                        }
                        self->WriteQueued(session);
                        if (session->InFlight == 0) self->TrimSoon();  // it has caught up
                      });
  }

  // Drops the notices that every client has been sent.
  void Trim() {
    std::lock_guard lock(m_SocketSendLock);
    std::uint64_t keepFrom = Notices.End();
    for (const auto& session : m_ClientList) keepFrom = std::min(keepFrom, session->NextNotice);
    while (Notices.First < keepFrom) {
      Notices.Items.pop_front();
      ++Notices.First;
    }
  }

  // Trim once the handlers ready now have run (many writes end together).
  void TrimSoon() {
    if (TrimPosted) return;
    TrimPosted = true;
    asio::post(Io, [self = shared_from_this()] {
      self->TrimPosted = false;
      if (!self->Stopped) self->Trim();
    });
  }

  std::size_t PendingSends() const {
    // Every notice is a framed record of the same length.
    std::lock_guard lock(m_SocketSendLock);
    std::size_t n = 0;
    for (const auto& session : m_ClientList) {
      n += static_cast<std::size_t>(Notices.End() - session->NextNotice) * kMiniResFramedSize;
    }
    return n;
  }

  void Stop() {
    if (Stopped) return;
    Stopped = true;
    std::error_code ignored;
    Acceptor.close(ignored);
    std::vector<TSessionPtr> sessions;
    {
      std::lock_guard lock(m_ClientList.CriticalSection);
      sessions.assign(m_ClientList.begin(), m_ClientList.end());
      m_ClientList.clear();
    }
    for (const auto& session : sessions) {
      session->Closed = true;
      session->Socket.close(ignored);
    }
    {
      std::lock_guard lock(m_SocketSendLock);
      Notices.First = Notices.End();
      Notices.Items.clear();
    }
    Listening = false;
    Port = 0;
    m_ClientFlag = 0;
    ClientCount = 0;
  }
};

std::uint32_t ChooseClientNumber(const std::function<bool(std::uint32_t Candidate)>& Taken) {
  std::uint32_t candidate = 1;
  for (int scan = 0; scan < 32; ++scan) {
    if (!Taken(candidate)) return candidate;
    candidate <<= 1;  // 2^31 doubles to 0: all 32 numbers are taken
  }
  return candidate;
}

TLocalServer::TLocalServer(asio::io_context& Io, TLocalServerEvents Events)
    : FState(std::make_shared<State>(Io, std::move(Events))) {}

TLocalServer::~TLocalServer() { Stop(); }

bool TLocalServer::Start(const std::string& Address, std::uint16_t Port) {
  State& s = *FState;
  if (s.Listening) return true;
  if (s.Stopped) return false;
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(Address), Port);
    s.Acceptor.open(endpoint.protocol());
#if !defined(_WIN32)
    // Lets a restarted launcher listen while old connections linger in TIME_WAIT (on
    // Windows the same option would let two launchers share the port).
    s.Acceptor.set_option(tcp::acceptor::reuse_address(true));
#endif
    s.Acceptor.bind(endpoint);
    s.Acceptor.listen();
    s.Port = s.Acceptor.local_endpoint().port();
  } catch (const std::exception& e) {
    std::error_code ignored;
    s.Acceptor.close(ignored);
    TLogger::AddLog(DecryptText(stored::mini::kLocalServerStartFailed) + e.what(), llMessage);
    return false;
  }
  s.Listening = true;
  s.Accept();
  return true;
}

void TLocalServer::Stop() { FState->Stop(); }

bool TLocalServer::Listening() const { return FState->Listening; }
std::uint16_t TLocalServer::Port() const { return FState->Port; }
int TLocalServer::ClientCount() const { return FState->ClientCount; }
std::uint32_t TLocalServer::ClientFlag() const { return FState->m_ClientFlag; }

void TLocalServer::BoardCastIdent(std::int32_t IDent, std::string_view FileName) {
  if (!FState->Listening) return;
  // The sockets belong to the main loop: the notice is sent from there, in the order the
  // send lock gave it.
  FState->Publish(std::make_shared<const std::string>(FrameRecord(EncodeNotify({IDent, std::string(FileName)}))));
}

std::optional<std::uint32_t> TLocalServer::ClientNumberOf(std::uint32_t Connection) const {
  std::lock_guard lock(FState->m_ClientList.CriticalSection);
  for (const auto& session : FState->m_ClientList) {
    if (session->Connection == Connection) return session->ClientNumber;
  }
  return std::nullopt;
}

std::size_t TLocalServer::PendingSends() const { return FState->PendingSends(); }

}  // namespace brevlin
