#include "mini/local_server.h"

#include <array>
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

// Notices waiting for a client that does not read; beyond this the client is dropped
// rather than letting its queue take the launcher's memory.
constexpr std::size_t kMaxQueuedSendBytes = 16u << 20;
constexpr std::size_t kReadChunk = 16 * 1024;

using asio::ip::tcp;

}  // namespace

// One connected game client.
struct TClientSession {
  explicit TClientSession(tcp::socket s) : Socket(std::move(s)) {}

  tcp::socket Socket;
  std::string SocektData;  // received and not yet taken as messages
  std::uint32_t ClientNumber = 0;
  std::uint32_t Connection = 0;  // tells connections apart in queued requests
  std::array<char, kReadChunk> ReadBuffer{};
  std::deque<std::shared_ptr<const std::string>> Outbox;
  std::size_t OutboxBytes = 0;
  bool Writing = false;
  bool Closed = false;
};

using TSessionPtr = std::shared_ptr<TClientSession>;

struct TLocalServer::State : std::enable_shared_from_this<TLocalServer::State> {
  State(asio::io_context& io, TLocalServerEvents events) : Io(io), Events(std::move(events)), Acceptor(io) {}

  asio::io_context& Io;
  TLocalServerEvents Events;
  tcp::acceptor Acceptor;
  TGList<TSessionPtr> m_ClientList;  // changed on the main loop only, under its lock
  TFixedCriticalSection m_SocketSendLock;
  std::atomic<bool> Listening{false};
  std::atomic<std::uint16_t> Port{0};
  std::atomic<std::uint32_t> m_ClientFlag{0};
  std::atomic<int> ClientCount{0};
  std::uint32_t LastConnection = 0;
  bool Stopped = false;  // main loop only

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
    auto session = std::make_shared<TClientSession>(std::move(socket));
    session->ClientNumber = ChooseClientNumber([this](std::uint32_t candidate) {
      for (const auto& other : m_ClientList) {
        if (other->ClientNumber == candidate) return true;
      }
      return false;
    });
    if (++LastConnection == 0) ++LastConnection;
    session->Connection = LastConnection;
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

  void Read(const TSessionPtr& session) {
    session->Socket.async_read_some(asio::buffer(session->ReadBuffer),
                                    [self = shared_from_this(), session](std::error_code ec, std::size_t n) {
                                      if (self->Stopped || session->Closed) return;
                                      if (ec) {
                                        self->Close(session);
                                        return;
                                      }
                                      self->Received(*session, n);
                                      self->Read(session);
                                    });
  }

  void Received(TClientSession& session, std::size_t n) {
    session.SocektData.append(session.ReadBuffer.data(), n);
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
  }

  void Send(const TSessionPtr& session, const std::shared_ptr<const std::string>& message) {
    if (session->Closed) return;
    if (session->OutboxBytes + message->size() > kMaxQueuedSendBytes) {
      Trace(mini_texts::FormatText(mini_texts::kClientNotReading, static_cast<unsigned>(session->ClientNumber)));
      Close(session);
      return;
    }
    session->Outbox.push_back(message);
    session->OutboxBytes += message->size();
    if (!session->Writing) WriteQueued(session);
  }

  // Hands everything queued to the socket in one write.
  void WriteQueued(const TSessionPtr& session) {
    auto batch = std::make_shared<std::vector<std::shared_ptr<const std::string>>>(session->Outbox.begin(),
                                                                                   session->Outbox.end());
    session->Outbox.clear();
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(batch->size());
    for (const auto& m : *batch) buffers.emplace_back(asio::buffer(*m));
    session->Writing = true;
    asio::async_write(session->Socket, buffers,
                      [self = shared_from_this(), session, batch](std::error_code ec, std::size_t) {
                        session->Writing = false;
                        for (const auto& m : *batch) session->OutboxBytes -= m->size();
                        if (self->Stopped || session->Closed) return;
                        if (ec) {
                          self->Close(session);
                        } else if (!session->Outbox.empty()) {
                          self->WriteQueued(session);
                        }
                      });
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
  std::lock_guard lock(FState->m_SocketSendLock);
  auto message = std::make_shared<const std::string>(FrameRecord(EncodeNotify({IDent, std::string(FileName)})));
  // The sockets belong to the main loop: the notice is handed over there, in the order
  // the send lock gave it.
  asio::post(FState->Io, [state = FState, message] {
    if (state->Stopped) return;
    const std::vector<TSessionPtr> sessions(state->m_ClientList.begin(), state->m_ClientList.end());
    for (const auto& session : sessions) state->Send(session, message);
  });
}

std::optional<std::uint32_t> TLocalServer::ClientNumberOf(std::uint32_t Connection) const {
  std::lock_guard lock(FState->m_ClientList.CriticalSection);
  for (const auto& session : FState->m_ClientList) {
    if (session->Connection == Connection) return session->ClientNumber;
  }
  return std::nullopt;
}

std::size_t TLocalServer::PendingSends() const {
  std::size_t n = 0;
  for (const auto& session : FState->m_ClientList) n += session->OutboxBytes;
  return n;
}

}  // namespace brevlin
