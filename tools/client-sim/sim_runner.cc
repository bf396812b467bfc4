/*
 * Drives the three simulator modes over one shared io_context. TSimRun owns the clients and, for
 * each client and library key, the wants that are still unanswered. Requests go out through Ask or
 * Send, retries re-send stale wants on a timer, and the library-merged notices handled in Noticed
 * and Reloaded settle wants and record their latencies. Each Run function wires OnAnswered or
 * OnNotice to its own policy, runs the io_context until Stop or a timeout, and then prints a JSON
 * summary.
 */
#include "sim_runner.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include "imagelib/formats.h"
#include "imagelib/library_file.h"
#include "imagelib/path_names.h"
#include "mini/res_name.h"
#include "sim_client.h"

namespace brevlin::sim {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The launcher's key of a library name: the same library asked for with other letter
// case or separators.
std::string LibraryKey(std::string_view Name) { return TResName(Name).Key(); }

double MsSince(SteadyClock::time_point From, SteadyClock::time_point To) {
  return std::chrono::duration<double, std::milli>(To - From).count();
}

// One outstanding image want. FirstSent fixes where its latency starts, and LastSent drives
// retries.
struct TPending {
  std::int32_t Index = 0;
  SteadyClock::time_point FirstSent;
  SteadyClock::time_point LastSent;
  std::uint64_t AskedAtRead = 0;  // the client's read count when it was asked for
};

struct TClientState {
  std::shared_ptr<TSimClient> Client;
  std::map<std::string, std::string> Names;              // library key -> name as asked
  std::map<std::string, std::vector<TPending>> Pending;  // library key -> images asked for
};

// The clients of one run, their outstanding wants and what the run has measured.
class TSimRun {
 public:
  // Only a reference to Options is kept, so the options must outlive the run.
  explicit TSimRun(const TSimOptions& Options) : O(Options) {}

  // Closes any connections still open when a mode returns early or after its run.
  ~TSimRun() {
    for (auto& c : FClients) c.Client->Close();
  }

  // Connects every client; false (reported) when one cannot connect.
  bool ConnectAll() {
    // These locals are captured by reference, which is sound only because each client's
    // OnConnected fires once, inside the loop below.
    int answered = 0;
    std::optional<std::error_code> failure;
    for (int i = 0; i < O.Clients; ++i) {
      TClientState state;
      state.Client = TSimClient::Create(Io, i + 1);
      state.Client->OnConnected = [&answered, &failure](std::error_code ec) {
        ++answered;
        if (ec && !failure) failure = ec;
      };
      FClients.push_back(std::move(state));
    }
    for (auto& c : FClients) c.Client->Connect(O.Address, O.Port);
    // Handlers run one at a time until every client has answered, or until the io_context has no
    // work left.
    while (answered < O.Clients && Io.run_one() > 0) {
    }
    if (failure) {
      Print({{"event", "error"},
             {"message", "cannot connect to " + O.Address + ":" + std::to_string(O.Port) + ": " + failure->message()}});
      return false;
    }
    // Notice and close handlers are attached only after every client has connected, so nothing
    // earlier is counted.
    for (std::size_t i = 0; i < FClients.size(); ++i) {
      FClients[i].Client->OnNotice = [this, i](const TMiniResNotify& n) { Noticed(i, n); };
      FClients[i].Client->OnClosed = [this, i] { ClosedByLauncher(i); };
    }
    return true;
  }

  void Ask(std::size_t Client, const TWant& Want) {
    TClientState& c = FClients[Client];
    const std::string key = LibraryKey(Want.Library);
    c.Names.emplace(key, Want.Library);
    const auto now = SteadyClock::now();
    // The current read count is stored so Reloaded can skip notices that were already in flight
    // when this was asked.
    c.Pending[key].push_back({Want.Index, now, now, c.Client->ReadCount()});
    SendWant(c, Want.Library, Want.Index);
  }

  void Send(std::size_t Client, const TMiniResRequest& Request) {
    ++Requests;
    FClients[Client].Client->Send(Request);
  }

  // Asks again for wants still missing after RetryAfter.
  void StartRetries() {
    // The check interval is a quarter of RetryAfter, but at least 20 ms. With the default 2000 ms,
    // the wants are scanned every 500 ms and re-sent once they are 2000 ms past LastSent.
    const auto period = std::max(O.RetryAfter / 4, std::chrono::milliseconds(20));
    FRetryTimer.expires_after(period);
    FRetryTimer.async_wait([this](std::error_code ec) {
      if (ec) return;
      const auto now = SteadyClock::now();
      for (auto& c : FClients) {
        for (auto& [key, pending] : c.Pending) {
          for (auto& p : pending) {
            if (now - p.LastSent < O.RetryAfter) continue;
            // Only LastSent moves on a retry, so the latency still counts from the first send.
            p.LastSent = now;
            SendWant(c, c.Names[key], p.Index);
          }
        }
      }
      // Re-arms itself; Stop or StayUntilClosed cancel it, and the aborted wait returns on ec.
      StartRetries();
    });
  }

  void StopAfter(std::chrono::milliseconds Span, std::function<void()> Then) {
    // Setting a new expiry cancels any earlier wait. That wait's handler then gets an error and
    // returns, so only the latest deadline ends the run.
    FEndTimer.expires_after(Span);
    FEndTimer.async_wait([this, Then = std::move(Then)](std::error_code ec) {
      if (ec) return;
      if (Then) Then();
      Stop();
    });
  }

  // No more ends by time: only the launcher closing the connection ends the run.
  void StayUntilClosed() {
    FRetryTimer.cancel();
    FEndTimer.cancel();
  }

  void Stop() {
    FRetryTimer.cancel();
    FEndTimer.cancel();
    for (auto& c : FClients) c.Client->Close();
    // Makes Io.run return in the mode function. Close does not call OnClosed, so this cannot
    // re-enter ClosedByLauncher.
    Io.stop();
  }

  std::size_t PendingCount() const {
    std::size_t n = 0;
    for (const auto& c : FClients) {
      for (const auto& [key, pending] : c.Pending) n += pending.size();
    }
    return n;
  }

  void Print(const nlohmann::json& Line) const {
    if (O.Print) O.Print(Line);
  }

  const TSimOptions& O;
  asio::io_context Io;
  std::vector<TClientState> FClients;
  std::vector<double> Latencies;  // ms from the first request to the answering notice
  std::int64_t Requests = 0;
  std::int64_t Notices = 0;
  bool LauncherGone = false;
  // Called after an image was answered, and after each notice.
  std::function<void(std::size_t Client)> OnAnswered;
  std::function<void(std::size_t Client, const TMiniResNotify&)> OnNotice;

 private:
  void SendWant(TClientState& c, const std::string& Library, std::int32_t Index) {
    TMiniResRequest request;
    request._Type = rqImagePart;
    request.Important = O.Important;
    request.FileName = TResName(Library);
    request.Index = Index;
    ++Requests;
    c.Client->Send(request);
  }

  void Noticed(std::size_t Client, const TMiniResNotify& Notice) {
    ++Notices;
    if (O.PrintNotices) {
      Print({{"event", "notice"}, {"client", Client + 1}, {"ident", Notice.IDent}, {"file", Notice.FileName}});
    }
    if (Notice.IDent == kNoticeLibraryMerged) {
      Reloaded(Client, Notice.FileName);
      // The library has been read again: the launcher may release it.
      if (O.ReportReload && !Notice.FileName.empty()) FClients[Client].Client->ReportReload(Notice.FileName);
    }
    if (OnNotice) OnNotice(Client, Notice);
  }

  // After a reload notice: every wanted image the library now holds is answered.
  void Reloaded(std::size_t Client, const std::string& Library) {
    TClientState& c = FClients[Client];
    // Looks up by key, so a notice spelling the name with other case or separators still matches
    // the wants.
    auto it = c.Pending.find(LibraryKey(Library));
    if (it == c.Pending.end() || it->second.empty()) return;
    std::unique_ptr<TLibraryFile> file;
    // Without GameDir there is no index to check, and every pending want of the library counts as
    // answered. With GameDir set, a path SafeRelativePath refuses settles nothing.
    if (!O.GameDir.empty()) {
      if (const auto relative = SafeRelativePath(Library)) {
        try {
          file = std::make_unique<TLibraryFile>(O.GameDir / *relative, O.RecordKey);
        } catch (const std::exception&) {
          return;  // not readable yet: nothing is there
        }
      }
      if (!file) return;
    }
    const auto now = SteadyClock::now();
    std::size_t answered = 0;
    auto& pending = it->second;
    const std::uint64_t read = c.Client->ReadCount();
    std::erase_if(pending, [&](const TPending& p) {
      // A notice that came in the same read as the one the want was asked in was sent
      // before the request: it does not answer it.
      if (p.AskedAtRead >= read) return false;
      // An image whose index entry is still absent stays pending and is retried later.
      if (file && file->Entry(p.Index) == kIndexAbsent) return false;
      Latencies.push_back(MsSince(p.FirstSent, now));
      ++answered;
      return true;
    });
    // OnAnswered runs only after erase_if has finished. It may call Ask, which appends to this
    // same pending vector.
    for (std::size_t i = 0; i < answered; ++i) {
      if (OnAnswered) OnAnswered(Client);
    }
  }

  void ClosedByLauncher(std::size_t Client) {
    Print({{"event", "closed"}, {"client", Client + 1}});
    LauncherGone = true;
    // Any close by the launcher ends the whole run; RunLoad reports it through LauncherGone.
    Stop();
  }

  asio::steady_timer FRetryTimer{Io};
  asio::steady_timer FEndTimer{Io};
};

// Takes the vector by value, so sorting leaves the run's list in arrival order. round2 keeps two
// decimals, so 12.3456 becomes 12.35.
nlohmann::json LatencySummary(std::vector<double> Latencies) {
  std::sort(Latencies.begin(), Latencies.end());
  const auto round2 = [](double v) { return std::round(v * 100) / 100; };
  return {{"p50_ms", round2(Quantile(Latencies, 0.50))},
          {"p90_ms", round2(Quantile(Latencies, 0.90))},
          {"p99_ms", round2(Quantile(Latencies, 0.99))},
          {"max_ms", round2(Latencies.empty() ? 0.0 : Latencies.back())}};
}

}  // namespace

double Quantile(const std::vector<double>& Sorted, double Q) {
  if (Sorted.empty()) return 0;
  // Nearest rank. With 10 values, Q 0.9 gives rank 9, which is Sorted[8], and Q 0.99 gives
  // ceil(9.9) = 10, which is Sorted[9]. The clamp maps rank 0 from a tiny Q to the first value.
  const auto rank = static_cast<std::size_t>(std::ceil(Q * static_cast<double>(Sorted.size())));
  return Sorted[std::clamp<std::size_t>(rank, 1, Sorted.size()) - 1];
}

int RunRequests(const TSimOptions& Options, const std::vector<TMiniResRequest>& Requests,
                std::chrono::milliseconds QuietEnd, int StopAfterNotices) {
  TSimRun run(Options);
  if (!run.ConnectAll()) return 1;
  // Every request goes through client 1.
  for (const auto& request : Requests) run.Send(0, request);
  // The run ends once the launcher has been quiet for QuietEnd (or enough notices came).
  const auto rearm = [&run, QuietEnd] { run.StopAfter(QuietEnd, {}); };
  // Each notice pushes the end back by QuietEnd. StopAfterNotices 0 or less means there is no
  // count limit.
  run.OnNotice = [&](std::size_t, const TMiniResNotify&) {
    if (StopAfterNotices > 0 && run.Notices >= StopAfterNotices) {
      run.Stop();
    } else {
      rearm();
    }
  };
  // Arms the first deadline, so a launcher that never answers ends the run after QuietEnd.
  rearm();
  run.Io.run();
  run.Print({{"event", "done"}, {"requests", run.Requests}, {"notices", run.Notices}});
  return 0;
}

int RunFetch(const TSimOptions& Options, const std::vector<TWant>& Wants, std::chrono::milliseconds Timeout,
             int InFlight, std::int64_t Absent) {
  TSimRun run(Options);
  if (!run.ConnectAll()) return 1;
  // The wants are dealt out to the clients in turn; each asks for the next of its own
  // once one is answered.
  std::vector<std::deque<TWant>> queues(run.FClients.size());
  // Wants are dealt round-robin. Five wants over two clients give client 1 wants 0, 2 and 4, and
  // client 2 wants 1 and 3.
  for (std::size_t i = 0; i < Wants.size(); ++i) queues[i % queues.size()].push_back(Wants[i]);
  const auto askNext = [&](std::size_t client) {
    if (queues[client].empty()) return;
    run.Ask(client, queues[client].front());
    queues[client].pop_front();
  };
  const auto start = SteadyClock::now();
  auto finished = start;
  bool complete = Wants.empty();
  bool reported = false;
  const auto report = [&] {
    // finished is set here only on timeout or stop; on completion it already holds the completion
    // time.
    if (!complete) finished = SteadyClock::now();
    std::size_t missing = run.PendingCount();
    // Wants never asked for still count as missing, alongside the unanswered ones.
    for (const auto& q : queues) missing += q.size();
    nlohmann::json summary = {
        {"event", "fetched"},         {"images", Wants.size()},
        {"missing", missing},         {"absent", Absent},
        {"clients", Options.Clients}, {"requests", run.Requests},
        {"notices", run.Notices},     {"elapsed_ms", std::round(MsSince(start, finished) * 100) / 100}};
    summary.update(LatencySummary(run.Latencies));
    run.Print(summary);
    reported = true;
  };
  run.OnAnswered = [&](std::size_t client) {
    // The next want is asked before completion is checked, so a client with a queue keeps
    // PendingCount above zero.
    askNext(client);
    if (complete || run.PendingCount() > 0) return;
    complete = true;
    finished = SteadyClock::now();
    // Without StayConnected, Stop ends Io.run and the report is printed after it returns.
    if (!Options.StayConnected) {
      run.Stop();
      return;
    }
    report();
    // With StayConnected, the report is printed now. Cancelling the timers leaves only a launcher
    // close to end the run, and reported stops a second summary.
    run.StayUntilClosed();
  };
  for (std::size_t client = 0; client < queues.size(); ++client) {
    // InFlight 0 asks for a client's whole queue at once.
    const std::size_t first = InFlight > 0 ? static_cast<std::size_t>(InFlight) : queues[client].size();
    for (std::size_t n = 0; n < first; ++n) askNext(client);
  }
  // With no wants there is nothing to wait for, so the summary is printed straight away.
  if (!complete) {
    run.StartRetries();
    run.StopAfter(Timeout, {});
    run.Io.run();
  }
  if (!reported) report();
  // Absent images fail the run even when everything that exists was fetched.
  return complete && Absent == 0 ? 0 : 1;
}

int RunLoad(const TSimOptions& Options, const std::vector<TLoadLibrary>& Libraries, std::chrono::milliseconds Duration,
            std::uint32_t Seed) {
  TSimRun run(Options);
  if (Libraries.empty() || !run.ConnectAll()) return 1;
  std::mt19937 random(Seed);
  const auto askRandom = [&](std::size_t client) {
    // Each pick is uniform over libraries and then over that library's image indices.
    const TLoadLibrary& lib = Libraries[std::uniform_int_distribution<std::size_t>(0, Libraries.size() - 1)(random)];
    run.Ask(client, {lib.Library, std::uniform_int_distribution<std::int32_t>(0, lib.ImageCount - 1)(random)});
  };
  bool running = true;
  run.OnAnswered = [&](std::size_t client) {
    // After the duration ends, answers are still counted but no new wants are asked.
    if (running) askRandom(client);
  };
  const auto start = SteadyClock::now();
  // Each client starts with exactly one outstanding want, and each answer replaces it.
  for (std::size_t i = 0; i < run.FClients.size(); ++i) askRandom(i);
  run.StartRetries();
  // Clears running before Stop closes the clients.
  run.StopAfter(Duration, [&running] { running = false; });
  run.Io.run();
  const double seconds = MsSince(start, SteadyClock::now()) / 1000.0;
  nlohmann::json summary = {
      {"event", "load"},
      {"clients", Options.Clients},
      {"duration_ms", std::round(seconds * 1000)},
      {"requests", run.Requests},
      {"answered", run.Latencies.size()},
      {"unanswered", run.PendingCount()},
      {"notices", run.Notices},
      {"throughput_per_s", std::round(static_cast<double>(run.Latencies.size()) / std::max(seconds, 1e-3) * 10) / 10}};
  summary.update(LatencySummary(run.Latencies));
  run.Print(summary);
  return run.LauncherGone ? 1 : 0;
}

}  // namespace brevlin::sim
