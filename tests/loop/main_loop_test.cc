// The launcher's main thread as it runs: the kit's loop, with a window and a timer,
// drives the io_context of the login-gate connection and of the local resource server.
// The gate (brevlin-gate-sim's server) and the game clients (the client simulator) run on
// a thread of their own over loopback TCP, as the separate processes they stand for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/connect.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "crypto/keys.h"
#include "gate/fakes.h"
#include "gate/gate_session.h"
#include "gate_sim.h"
#include "mini/local_server.h"
#include "mini/mini_res_request.h"
#include "model/server_items.h"
#include "platform/clock.h"
#include "platform/cpu_time.h"
#include "sim_client.h"
#include "stored/gate_texts.h"
#include "support/wall_clock_loop.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/window.h"

namespace brevlin {
namespace {

using namespace std::chrono_literals;
using testing::TurnUntil;

// The peers' thread: runs its own io_context until destroyed.
class PeerThread {
 public:
  PeerThread() : work_(asio::make_work_guard(io)), thread_([this] { io.run(); }) {}
  ~PeerThread() {
    work_.reset();
    io.stop();
    thread_.join();
  }
  // Runs `fn` on the peers' thread and returns its result.
  template <class Fn>
  auto Run(Fn fn) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    asio::post(io, [&task] { task(); });
    return result.get();
  }

  asio::io_context io;

 private:
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

// A simulated game client on the peers' thread; what it hears is read from any thread.
struct GameClient {
  std::shared_ptr<sim::TSimClient> sim;
  std::atomic<bool> connected{false};
  std::mutex mutex;
  std::vector<TMiniResNotify> notices;

  std::size_t NoticeCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return notices.size();
  }
};

TMiniResRequest PartRequest(std::int32_t index) {
  TMiniResRequest request;
  request._Type = rqImagePart;
  request.FileName = TResName("Data/Lib.wzl");
  request.Index = index;
  return request;
}

class MainLoopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    peer.Run([this] {
      for (auto& c : clients) {
        c->sim->OnConnected = nullptr;
        c->sim->OnNotice = nullptr;
        c->sim->Close();
      }
      gate.reset();
      return 0;
    });
  }

  // Every handler of the main thread's sockets and timers notes where it ran.
  void Note() {
    if (std::this_thread::get_id() != main_thread) ++off_thread_calls;
  }

  std::unique_ptr<kit::Window> ShowWindow() {
    auto w = std::make_unique<kit::Window>(loop, kit::WindowSpec{"launcher", {0, 0, 200, 120}});
    w->Show();
    return w;
  }

  void StartGateAndConnect() {
    gate = peer.Run([this] {
      return std::make_unique<gatesim::GateSim>(peer.io, gatesim::Options{}, [this](const gatesim::Json& r) {
        std::lock_guard<std::mutex> lock(gate_mutex);
        gate_requests.push_back(r);
      });
    });
    item.SetHost("127.0.0.1");
    item.SetPort(peer.Run([this] { return gate->port(); }));
    item.SetDisplayName("一区");
    item.SetKey("key");
    views.combobox = &item;
    session.ServerComboboxChange();
    ASSERT_TRUE(TurnUntil(loop, [&] { return session.Connected(); }).done) << "no connection to the gate";
  }

  GameClient& ConnectClient() {
    clients.push_back(std::make_unique<GameClient>());
    GameClient* c = clients.back().get();
    const int count = server.ClientCount();
    peer.Run([this, c] {
      c->sim = sim::TSimClient::Create(peer.io, static_cast<int>(clients.size()));
      c->sim->OnConnected = [c](std::error_code ec) { c->connected = !ec; };
      c->sim->OnNotice = [c](const TMiniResNotify& n) {
        std::lock_guard<std::mutex> lock(c->mutex);
        c->notices.push_back(n);
      };
      c->sim->Connect(kLocalServerAddress, server.Port());
      return 0;
    });
    EXPECT_TRUE(TurnUntil(loop, [&] { return c->connected && server.ClientCount() == count + 1; }).done);
    return *c;
  }

  void Ask(GameClient& c, std::int32_t index) {
    peer.Run([&c, index] {
      c.sim->Send(PartRequest(index));
      return 0;
    });
  }

  std::size_t GateRequestCount() {
    std::lock_guard<std::mutex> lock(gate_mutex);
    return gate_requests.size();
  }

  std::thread::id main_thread = std::this_thread::get_id();
  int off_thread_calls = 0;

  kit::OffscreenHost host;
  asio::io_context io;
  kit::EventLoop loop{host, platform::SystemClock(), io};

  testing::FakeHost gate_host;
  testing::FakeServerViews views;
  TServerItem item;
  TSelectedServer selected;
  TGateSession session{io, gate_host, views, selected};

  std::vector<std::int32_t> requests;  // indices, in arrival order
  std::function<void()> on_request;
  TLocalServer server{io, TLocalServerEvents{[this](std::unique_ptr<TMiniResRequest> r) {
                                               Note();
                                               requests.push_back(r->Index);
                                               if (on_request) on_request();
                                             },
                                             [this](std::uint32_t) { Note(); },
                                             [this](std::uint32_t) { Note(); },
                                             {}}};

  PeerThread peer;
  std::unique_ptr<gatesim::GateSim> gate;  // lives on the peers' thread
  std::mutex gate_mutex;
  std::vector<gatesim::Json> gate_requests;
  std::vector<std::unique_ptr<GameClient>> clients;
};

TEST_F(MainLoopTest, GateAndLocalServerServeOnTheLoopThreadBesideAWindowAndATimer) {
  ASSERT_TRUE(server.Start(kLocalServerAddress, 0));
  auto w = ShowWindow();
  int close_requests = 0;
  w->OnCloseRequest = [&](kit::Window&) { ++close_requests; };
  int ticks = 0;
  loop.StartTimer(30, [&] {
    Note();
    ++ticks;
  });

  StartGateAndConnect();
  GameClient& client = ConnectClient();

  // A gate request and a resource request in flight together.
  session.SendChgPw("nobody", "old", "new");
  Ask(client, 7);
  auto r = TurnUntil(loop, [&] { return !gate_host.boxes.empty() && !requests.empty(); });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(gate_host.boxes[0].text, DecryptText(stored::gate::kChangeFailNoAccount));
  EXPECT_EQ(GateRequestCount(), 1u);
  EXPECT_EQ(requests, std::vector<std::int32_t>{7});

  // The answer goes back out through the same loop, and window input still arrives.
  server.BoardCastIdent(10005, "Data/Lib.wzl");
  host.CloseRequest(w->host_window().id());
  ASSERT_TRUE(TurnUntil(loop, [&] { return client.NoticeCount() == 1 && close_requests == 1; }).done);
  ASSERT_TRUE(TurnUntil(loop, [&] { return ticks >= 3; }).done);
  EXPECT_EQ(off_thread_calls, 0) << "a handler ran off the loop's thread";
}

// The game clients flood the local server with requests while the player uses the gate
// connection: the gate's reply, the timer and the window are not held back.
TEST_F(MainLoopTest, ABusyLocalServerHoldsBackNeitherTheGateNorTimersNorPainting) {
  ASSERT_TRUE(server.Start(kLocalServerAddress, 0));
  StartGateAndConnect();
  auto w = ShowWindow();
  int ticks = 0;
  loop.StartTimer(20, [&] {
    ++ticks;
    w->Invalidate();
  });

  std::atomic<bool> stop{false};
  std::atomic<bool> flooding{false};
  std::thread flood([&] {
    asio::io_context own;
    asio::ip::tcp::socket s(own);
    s.connect({asio::ip::make_address(kLocalServerAddress), server.Port()});
    std::string batch;
    for (int i = 0; i < 200; ++i) batch += FrameRecord(EncodeRequest(PartRequest(i)));
    std::error_code ec;
    flooding = true;
    while (!stop && !ec) asio::write(s, asio::buffer(batch), ec);
  });
  while (!flooding) std::this_thread::sleep_for(1ms);

  kit::OffscreenWindow* shown = host.Find(w->host_window().id());
  const int presents_before = shown->presents();
  const std::size_t requests_before = requests.size();
  session.SendChgPw("nobody", "old", "new");
  auto reply = TurnUntil(
      loop, [&] { return !gate_host.boxes.empty(); }, 5s);
  TurnUntil(
      loop, [] { return false; }, 1s);
  stop = true;
  server.Stop();
  flood.join();

  EXPECT_TRUE(reply.done) << "the gate's reply waited behind the flood";
  EXPECT_GT(requests.size() - requests_before, 1000u) << "the flood was not being served";
  // About 50 ticks are due in that second; a loop that runs every ready handler first
  // gets almost none while the clients stay ahead.
  EXPECT_GE(ticks, 20);
  EXPECT_GE(shown->presents() - presents_before, 20);
}

// An idle launcher: a window, a slow timer, the gate connected and two game clients
// connected, nothing happening. The loop must sleep, not look around in circles.
TEST_F(MainLoopTest, AnIdleLoopWithConnectedSocketsSleeps) {
  ASSERT_TRUE(server.Start(kLocalServerAddress, 0));
  auto w = ShowWindow();
  int ticks = 0;
  loop.StartTimer(250, [&] { ++ticks; });
  StartGateAndConnect();
  ConnectClient();
  ConnectClient();
  TurnUntil(
      loop, [] { return false; }, 100ms);  // let the connections settle

  const double cpu_start = platform::ProcessCpuMs();
  const auto wall_start = std::chrono::steady_clock::now();
  auto idle = TurnUntil(
      loop, [] { return false; }, 1s);
  const double cpu_ms = platform::ProcessCpuMs() - cpu_start;
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();

  EXPECT_TRUE(session.Connected());
  EXPECT_EQ(server.ClientCount(), 2);
  EXPECT_GE(ticks, 3);
  // Four timer ticks and the guard's: a handful of turns, each ending in a sleep.
  EXPECT_LE(idle.turns, 12) << "the idle loop kept waking";
  EXPECT_LT(cpu_ms, 0.05 * wall_ms) << "processor time " << cpu_ms << " ms in " << wall_ms << " ms";
}

// The gate's reply opens a modal message box from inside its socket handler; while the
// box is up, a game client's request arrives and is served, and closes the box. After
// it, both connections carry on.
TEST_F(MainLoopTest, AMessageBoxOpenedByAGateReplyKeepsTheLocalServerServing) {
  ASSERT_TRUE(server.Start(kLocalServerAddress, 0));
  auto main_window = ShowWindow();
  StartGateAndConnect();
  GameClient& client = ConnectClient();

  class ModalBoxHost : public testing::FakeHost {
   public:
    void ShowMessageBox(std::string_view caption, std::string_view text, TMsgBoxIcon icon) override {
      FakeHost::ShowMessageBox(caption, text, icon);
      if (!box) return;
      opened();
      box->ShowModal();
    }
    kit::Window* box = nullptr;
    std::function<void()> opened;
  };
  ModalBoxHost modal_host;
  TGateSession modal_session(io, modal_host, views, selected);
  kit::Window box(loop, kit::WindowSpec{"box", {20, 20, 120, 60}});
  modal_host.box = &box;
  bool served_inside = false;
  modal_host.opened = [&] { Ask(client, 42); };
  on_request = [&] {
    served_inside = box.modal();
    box.Close(kit::ModalResult::kOk);
  };
  modal_session.ServerComboboxChange();
  ASSERT_TRUE(TurnUntil(loop, [&] { return modal_session.Connected(); }).done);

  modal_session.SendChgPw("nobody", "old", "new");
  ASSERT_TRUE(TurnUntil(
                  loop, [&] { return !requests.empty(); }, 5s)
                  .done);
  EXPECT_TRUE(served_inside) << "the request was not served while the box was up";
  ASSERT_TRUE(TurnUntil(
                  loop, [&] { return !box.modal(); }, 5s)
                  .done);

  modal_host.box = nullptr;
  on_request = nullptr;
  modal_session.SendChgPw("nobody", "old", "new");
  Ask(client, 43);
  ASSERT_TRUE(TurnUntil(
                  loop, [&] { return modal_host.boxes.size() == 2 && requests.size() == 2; }, 5s)
                  .done);
  EXPECT_EQ(requests, (std::vector<std::int32_t>{42, 43}));
}

}  // namespace
}  // namespace brevlin
