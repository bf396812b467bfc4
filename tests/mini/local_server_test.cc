// The local resource server over real loopback sockets: client numbers, framing across
// reads, broadcasts from several threads, start failures.
#include "mini/local_server.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <malloc.h>
#endif

#include <mutex>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "client_probe.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using namespace std::chrono_literals;

// The sanitizers bring allocators of their own, which the C library's count does not see;
// Windows' C library keeps no such count.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
constexpr bool kHeapCounted = false;
#else
constexpr bool kHeapCounted = true;
#endif

// Bytes of the process's heap in use.
#ifdef _WIN32
std::size_t HeapInUse() { return 0; }
#else
std::size_t HeapInUse() { return mallinfo2().uordblks; }
#endif

class LocalServerTest : public ::testing::Test {
 protected:
  LocalServerTest()
      : server_(io_,
                TLocalServerEvents{[this](std::unique_ptr<TMiniResRequest> r) { requests_.push_back(std::move(r)); },
                                   [this](std::uint32_t n) { connected_.push_back(n); },
                                   [this](std::uint32_t n) { disconnected_.push_back(n); },
                                   {}}) {}

  void SetUp() override { ASSERT_TRUE(server_.Start("127.0.0.128", 0)); }

  std::unique_ptr<TClientProbe> Connect() {
    const std::size_t before = connected_.size();
    auto probe = ConnectProbe(io_, server_.Port());
    EXPECT_TRUE(probe->Connected);
    EXPECT_TRUE(RunUntil(io_, [&] { return connected_.size() > before; }));
    return probe;
  }

  static std::string Framed(std::int32_t index) {
    TMiniResRequest request;
    request.FileName = TResName("Data/Lib.wzl");
    request.Index = index;
    return FrameRecord(EncodeRequest(request));
  }

  // Runs every handler that can run without waiting for a peer.
  void Drain() {
    while (io_.poll() > 0) {
    }
  }

  asio::io_context io_;
  std::vector<std::unique_ptr<TMiniResRequest>> requests_;
  std::vector<std::uint32_t> connected_, disconnected_;
  TLocalServer server_;
};

TEST_F(LocalServerTest, ClientsGetTheLowestFreeNumberAndNumbersAreReused) {
  auto a = Connect();
  auto b = Connect();
  auto c = Connect();
  EXPECT_EQ(connected_, (std::vector<std::uint32_t>{1, 2, 4}));
  EXPECT_EQ(server_.ClientFlag(), 7u);
  EXPECT_EQ(server_.ClientCount(), 3);

  b.reset();
  ASSERT_TRUE(RunUntil(io_, [&] { return server_.ClientFlag() == 5; }));
  EXPECT_EQ(disconnected_, std::vector<std::uint32_t>{2});
  EXPECT_EQ(server_.ClientCount(), 2);

  auto d = Connect();
  EXPECT_EQ(connected_.back(), 2u);
  EXPECT_EQ(server_.ClientFlag(), 7u);
}

TEST_F(LocalServerTest, BeyondThirtyTwoClientsTheNumberIsZero) {
  std::vector<std::unique_ptr<TClientProbe>> clients;
  for (int i = 0; i < 34; ++i) clients.push_back(Connect());
  EXPECT_EQ(connected_[31], 0x80000000u);
  EXPECT_EQ(connected_[32], 0u);
  EXPECT_EQ(connected_[33], 0u);
  EXPECT_EQ(server_.ClientFlag(), 0xFFFFFFFFu);
  EXPECT_EQ(server_.ClientCount(), 34);
}

TEST_F(LocalServerTest, MessagesAreTakenWhateverTheReadsLookLike) {
  auto client = Connect();
  // Two messages in one write.
  client->Client->SendRaw(Framed(1) + Framed(2));
  ASSERT_TRUE(RunUntil(io_, [&] { return requests_.size() == 2; }));
  // One message split across two writes: nothing until its end arrives.
  const std::string third = Framed(3);
  client->Client->SendRaw(third.substr(0, 100));
  EXPECT_FALSE(RunUntil(
      io_, [&] { return requests_.size() > 2; }, std::chrono::milliseconds(50)));
  client->Client->SendRaw(third.substr(100));
  ASSERT_TRUE(RunUntil(io_, [&] { return requests_.size() == 3; }));

  for (int i = 0; i < 3; ++i) EXPECT_EQ(requests_[i]->Index, i + 1);
  // Each request knows its connection, and through it the client's number.
  EXPECT_EQ(server_.ClientNumberOf(requests_[0]->Data), std::optional<std::uint32_t>(1));
  const std::uint32_t connection = requests_[0]->Data;
  client.reset();
  ASSERT_TRUE(RunUntil(io_, [&] { return server_.ClientCount() == 0; }));
  EXPECT_EQ(server_.ClientNumberOf(connection), std::nullopt);
}

TEST_F(LocalServerTest, BroadcastsFromSeveralThreadsReachEveryClientWhole) {
  std::vector<std::unique_ptr<TClientProbe>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(Connect());
  constexpr int kThreads = 3, kEach = 200;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) server_.BoardCastIdent(t * 1000 + i, "Data/Lib" + std::to_string(t) + ".wzl");
    });
  }
  for (auto& s : senders) s.join();
  ASSERT_TRUE(RunUntil(io_, [&] {
    for (const auto& c : clients) {
      if (c->Notices.size() < kThreads * kEach) return false;
    }
    return true;
  }));
  for (const auto& c : clients) {
    ASSERT_EQ(c->Notices.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& n : c->Notices) {
      const int t = n.IDent / 1000;
      ASSERT_GE(t, 0);
      ASSERT_LT(t, kThreads);
      EXPECT_EQ(n.IDent % 1000, next[t]++);  // each thread's notices in its order
      EXPECT_EQ(n.FileName, "Data/Lib" + std::to_string(t) + ".wzl");
    }
  }
}

// Many clients that connect, stop reading and leave: a connection costs no read buffer
// of its own, each notice is kept once however many clients still wait for it, and
// what they held is given back when they leave.
TEST_F(LocalServerTest, ClientsThatDoNotReadShareEachNoticeAndLeaveNothingBehind) {
  constexpr std::size_t kClients = 200, kNotices = 2000;
  const std::size_t atStart = HeapInUse();
  std::size_t connected = 0, noticed = 0;
  {
    asio::io_context idle;  // never run: these clients never read
    std::vector<asio::ip::tcp::socket> clients;
    for (std::size_t i = 0; i < kClients; ++i) {
      asio::ip::tcp::socket& s = clients.emplace_back(idle);
      s.open(asio::ip::tcp::v4());
      s.set_option(asio::socket_base::receive_buffer_size(4096));
      s.connect({asio::ip::make_address("127.0.0.128"), server_.Port()});
    }
    ASSERT_TRUE(RunUntil(io_, [&] { return server_.ClientCount() == static_cast<int>(kClients); }));
    Drain();
    connected = HeapInUse();
    for (std::size_t i = 0; i < kNotices; ++i) server_.BoardCastIdent(10006, "Data/Lib.wzl");
    Drain();
    noticed = HeapInUse();
    EXPECT_GT(server_.PendingSends(), 0u);
  }
  ASSERT_TRUE(RunUntil(io_, [&] { return server_.ClientCount() == 0; }));
  Drain();
  EXPECT_EQ(server_.PendingSends(), 0u);
  EXPECT_EQ(disconnected_.size(), kClients);
  if (!kHeapCounted) return;
  // Both ends of each connection are in this process; a few hundred bytes each.
  EXPECT_LT(connected - atStart, kClients * 4096) << "per client: " << (connected - atStart) / kClients;
  // A notice is under 400 bytes with its bookkeeping; a write in flight under 2 KiB.
  EXPECT_LT(noticed - connected, kNotices * 512 + kClients * 2048)
      << "per notice: " << (noticed - connected) / kNotices;
  // The event loop keeps a small record per socket it has seen, for reuse.
  EXPECT_LT(HeapInUse() - atStart, kClients * 512) << "per client: " << (HeapInUse() - atStart) / kClients;
}

// A client that stops reading is dropped once it has fallen 16 MiB of notices behind;
// a client that reads gets every notice, in order, all the while.
TEST_F(LocalServerTest, AClientThatStopsReadingIsDroppedAndTheOthersGetEverything) {
  auto reader = Connect();
  asio::io_context idle;
  asio::ip::tcp::socket stalled(idle);
  stalled.connect({asio::ip::make_address("127.0.0.128"), server_.Port()});
  ASSERT_TRUE(RunUntil(io_, [&] { return server_.ClientCount() == 2; }));
  const std::size_t limit = (std::size_t{16} << 20) / kMiniResFramedSize;
  std::int32_t sent = 0;
  while (disconnected_.empty() && static_cast<std::size_t>(sent) < 2 * limit) {
    for (int i = 0; i < 2000; ++i) server_.BoardCastIdent(sent++, "Data/Lib.wzl");
    ASSERT_TRUE(RunUntil(io_, [&] { return reader->Notices.size() == static_cast<std::size_t>(sent); }));
  }
  EXPECT_EQ(disconnected_, std::vector<std::uint32_t>{2});
  EXPECT_GE(static_cast<std::size_t>(sent), limit);
  EXPECT_EQ(server_.ClientCount(), 1);
  for (std::int32_t i = 0; i < sent; ++i) ASSERT_EQ(reader->Notices[static_cast<std::size_t>(i)].IDent, i);
}

TEST_F(LocalServerTest, LongNamesAreCutTo200Characters) {
  auto client = Connect();
  server_.BoardCastIdent(10005, std::string(250, 'n'));
  server_.BoardCastIdent(10020);
  ASSERT_TRUE(RunUntil(io_, [&] { return client->Notices.size() == 2; }));
  EXPECT_EQ(client->Notices[0].FileName, std::string(200, 'n'));
  EXPECT_EQ(client->Notices[1].IDent, 10020);
  EXPECT_EQ(client->Notices[1].FileName, "");
}

TEST_F(LocalServerTest, AServerThatCannotListenAnswersZeroAndSendsNothing) {
  TLocalServer second(io_, {});
  EXPECT_FALSE(second.Start("127.0.0.128", server_.Port()));  // taken
  EXPECT_FALSE(second.Listening());
  EXPECT_EQ(second.Port(), 0);
  EXPECT_EQ(second.ClientCount(), 0);
  second.BoardCastIdent(10006, "x");
  EXPECT_EQ(io_.poll(), 0u);  // nothing was handed to the loop
}

}  // namespace
}  // namespace brevlin
