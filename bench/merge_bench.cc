// Merge throughput: writing a site's part files into empty local libraries through the
// launcher's merge (one part per pass, unlocked between passes, as with no client
// connected), beside a plain copy of the same part files (what `cp` does). Both report
// bytes of part files per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "crypto/keys.h"
#include "imagelib/library_synth.h"
#include "imagelib/stream.h"
#include "mini/mini_res_file_info.h"
#include "mini/part_merger.h"
#include "mini/res_name.h"
#include "mini/site_builder.h"

namespace fs = std::filesystem;
using namespace brevlin;

namespace {

struct Site {
  fs::path root;
  std::vector<std::pair<std::string, fs::path>> parts;  // request name, file
  std::int64_t bytes = 0;
};

// A site of one large library of the given kind, built once per kind.
const Site& SiteOf(TWZLDATAFormat format) {
  static std::map<TWZLDATAFormat, Site> sites;
  auto it = sites.find(format);
  if (it != sites.end()) return it->second;
  Site site;
  site.root = fs::temp_directory_path() / ("brevlin-merge-bench-" + std::to_string(format));
  fs::remove_all(site.root);
  const fs::path res = site.root / "res" / "Data";
  fs::create_directories(res);
  TSynthOptions o;
  o.Format = format;
  o.Images = 6000;
  o.MaxSide = 96;
  o.Seed = 77;
  const std::string ext = format == wWZL ? "wzl" : "data";
  SynthesizeLibrary(res / ("Big." + ext), o);
  TSiteOptions s;
  s.Resources = site.root / "res";
  s.Out = site.root / "site";
  s.Password = "bench";
  s.TextKey = KeySet::Builtin().text;
  BuildSite(s);
  for (const auto& entry : fs::directory_iterator(site.root / "site" / "Data" / "Big")) {
    const std::string file = entry.path().filename().string();
    site.parts.emplace_back("Data/" + file, entry.path());
    site.bytes += static_cast<std::int64_t>(fs::file_size(entry.path()));
  }
  std::shuffle(site.parts.begin(), site.parts.end(), std::mt19937(3));
  return sites.emplace(format, std::move(site)).first->second;
}

void BM_Merge(benchmark::State& state) {
  const auto format = static_cast<TWZLDATAFormat>(state.range(0));
  const Site& site = SiteOf(format);
  TMiniResFilePackage package;
  package.LoadPackageFromFile(site.root / "site" / "MiniVer.dat", "bench");
  std::vector<std::vector<std::uint8_t>> data;
  for (const auto& [name, path] : site.parts) data.push_back(ReadWholeFile(path));
  const fs::path game = site.root / "game";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(game);
    fs::create_directories(game);
    TPartMerger merger(package, game, {});
    auto copies = data;  // the downloaded buffers the merge takes over
    state.ResumeTiming();
    for (std::size_t i = 0; i < site.parts.size(); ++i) {
      merger.AddWaitMerge(TResName(site.parts[i].first), std::move(copies[i]));
      merger.RunMergePass();
      merger.ProcessUnlockList(0);
    }
    if (merger.MergedCount() != static_cast<std::int32_t>(site.parts.size())) state.SkipWithError("merge failed");
  }
  state.SetBytesProcessed(state.iterations() * site.bytes);
  state.counters["parts"] = static_cast<double>(site.parts.size());
}

void BM_CopyPartFiles(benchmark::State& state) {
  const Site& site = SiteOf(static_cast<TWZLDATAFormat>(state.range(0)));
  const fs::path target = site.root / "copy";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    for (const auto& [name, path] : site.parts) fs::copy_file(path, target / path.filename());
  }
  state.SetBytesProcessed(state.iterations() * site.bytes);
}

}  // namespace

// Disk writeback of other work on the machine makes single runs noisy; run with
// --benchmark_repetitions=N and read the "min" rows (the runs nothing else disturbed).
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_Merge)->Arg(wWZL)->Arg(wDATA)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Min);
BENCHMARK(BM_CopyPartFiles)
    ->Arg(wWZL)
    ->Arg(wDATA)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Min);
BENCHMARK_MAIN();
