// A simulated game client for the tests: connects on the test's event loop and keeps
// every notice it receives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <asio/io_context.hpp>

#include "mini/mini_res_request.h"
#include "sim_client.h"
#include "support/run_loop.h"

namespace brevlin::testing {

// Wraps one simulated client: ConnectProbe creates it, points its callbacks at the probe's flags
// and notice list, and turns the caller's loop until it connects. After that, Ask and AskFile send
// requests, Count tallies the collected notices, and the destructor detaches the callbacks before
// closing.
struct TClientProbe {
  std::shared_ptr<sim::TSimClient> Client;
  std::vector<TMiniResNotify> Notices;
  bool Connected = false;
  bool Closed = false;

  TClientProbe() = default;
  TClientProbe(const TClientProbe&) = delete;
  TClientProbe& operator=(const TClientProbe&) = delete;
  // The callbacks capture a raw pointer to this probe, so they are cleared before Close and cannot
  // write into the probe once it is gone.
  ~TClientProbe() {
    if (!Client) return;
    Client->OnConnected = nullptr;
    Client->OnNotice = nullptr;
    Client->OnClosed = nullptr;
    Client->Close();
  }

  // A notice counts only when both its ident and its file name match exactly, so the same ident
  // for another file is not counted.
  std::size_t Count(std::int32_t IDent, const std::string& FileName) const {
    std::size_t n = 0;
    for (const auto& notice : Notices) n += notice.IDent == IDent && notice.FileName == FileName ? 1 : 0;
    return n;
  }

  void Ask(const std::string& Library, std::int32_t Index, bool Important = false) {
    TMiniResRequest request;
    request._Type = rqImagePart;
    request.FileName = TResName(Library);
    request.Index = Index;
    request.Important = Important;
    Client->Send(request);
  }

  void AskFile(TMiniResRequestType Type, const std::string& Name) {
    TMiniResRequest request;
    request._Type = Type;
    request.FileName = TResName(Name);
    Client->Send(request);
  }
};

// Connects a client to Port on 127.0.0.128 and turns the loop until it is connected.
inline std::unique_ptr<TClientProbe> ConnectProbe(asio::io_context& Io, std::uint16_t Port, int Id = 1) {
  auto probe = std::make_unique<TClientProbe>();
  // The callbacks take this raw pointer rather than the unique_ptr, because the unique_ptr is
  // moved out to the caller.
  TClientProbe* p = probe.get();
  probe->Client = sim::TSimClient::Create(Io, Id);
  probe->Client->OnConnected = [p](std::error_code ec) { p->Connected = !ec; };
  probe->Client->OnNotice = [p](const TMiniResNotify& n) { p->Notices.push_back(n); };
  probe->Client->OnClosed = [p] { p->Closed = true; };
  probe->Client->Connect("127.0.0.128", Port);
  // This returns only once Connected is true, and a connect error leaves it false.
  RunUntil(Io, [p] { return p->Connected; });
  return probe;
}

}  // namespace brevlin::testing
