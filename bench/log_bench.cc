// Cost of queueing one log line from 1 and 4 threads. A Log call formats the line,
// allocates one block and appends it under a short lock; it never touches the disk.
//
// The logger thread runs as in the launcher, but its folder cannot be created (a plain
// file is in the way), so it drops every line: the run measures the callers' side,
// keeps memory bounded and leaves nothing on the disk. The iteration count is fixed for
// the same reason: lines pile up faster than a failing open can drop them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "log/logger.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<brevlin::TLogger> gLogger;  // registered with the running logger thread

const char kLine[] = "读取服务器列表失败: Connection timed out (server list 2)";

void BM_Log(benchmark::State& state) {
  for (auto _ : state) gLogger->Log(kLine, brevlin::llMessage);
  state.SetItemsProcessed(state.iterations());
}

void BM_AddLog(benchmark::State& state) {
  for (auto _ : state) brevlin::TLogger::AddLog(kLine, brevlin::llMessage);
  state.SetItemsProcessed(state.iterations());
}

constexpr benchmark::IterationCount kCalls = 100000;  // per thread
BENCHMARK(BM_Log)->Iterations(kCalls)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_AddLog)->Iterations(kCalls)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const fs::path blocker = brevlin::platform::UniqueTempFile("brevlin-log-bench-");
  brevlin::TLoggingOptions options;
  options.Folder = blocker / "Log";
  options.Period = std::chrono::milliseconds(20);
  brevlin::StartLogging(options);
  gLogger = std::make_unique<brevlin::TLogger>(options.Folder, "bench-");

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  gLogger.reset();
  brevlin::StopLogging();
  fs::remove(blocker);
  return 0;
}
