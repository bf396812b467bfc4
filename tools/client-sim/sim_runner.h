// What brevlin-client-sim does with its clients, one mode per run:
//   requests  client 1 sends the given requests and prints every notice
//   fetch     the clients ask for the wanted images until the game folder's libraries
//             hold every one (asking again for what is still missing)
//   load      every client keeps asking for random images of the given libraries and
//             the run reports request-to-notice latencies and throughput
// All output is JSON, one object per line.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mini/mini_res_request.h"

namespace brevlin::sim {

struct TWant {
  std::string Library;
  std::int32_t Index = 0;
};

struct TLoadLibrary {
  std::string Library;
  std::int32_t ImageCount = 0;
};

struct TSimOptions {
  std::string Address = "127.0.0.128";
  std::uint16_t Port = 10555;
  int Clients = 1;
  bool Important = false;
  // Report the reload (type 3) after each 10006 notice.
  bool ReportReload = false;
  // Where the launcher writes the libraries; with it, an image counts as delivered only
  // once its library's index holds it.
  std::filesystem::path GameDir;
  std::string RecordKey;  // reads enciphered DATA records (not needed for the index)
  // A want still missing this long after it was last asked for is asked for again.
  std::chrono::milliseconds RetryAfter{2000};
  bool PrintNotices = true;
  // Fetch: once everything came, stay connected as a playing client does (its notices
  // still printed) until the launcher closes the connection.
  bool StayConnected = false;
  std::function<void(const nlohmann::json&)> Print;
};

// Each mode returns the process's exit code: 0 done, 1 failed (connection refused, the
// time ran out with images missing, images asked for that do not exist).
int RunRequests(const TSimOptions& Options, const std::vector<TMiniResRequest>& Requests,
                std::chrono::milliseconds QuietEnd, int StopAfterNotices);
// Fetch: each client keeps at most InFlight of its wants asked for at a time (0: all).
// Absent counts the images asked for that the libraries do not have: any makes the run
// fail, after the others have been fetched.
int RunFetch(const TSimOptions& Options, const std::vector<TWant>& Wants, std::chrono::milliseconds Timeout,
             int InFlight = 0, std::int64_t Absent = 0);
int RunLoad(const TSimOptions& Options, const std::vector<TLoadLibrary>& Libraries, std::chrono::milliseconds Duration,
            std::uint32_t Seed);

// The q-quantile (0 < q <= 1) of sorted values, nearest rank; 0 for none.
double Quantile(const std::vector<double>& Sorted, double Q);

}  // namespace brevlin::sim
