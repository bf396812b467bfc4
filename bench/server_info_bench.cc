// Loading a server-info text of realistic size (a large operator: 300 servers, 100
// update files), and the layers on their own, so a slow layer shows.
#include <benchmark/benchmark.h>

#include <fstream>

#include "crypto/keys.h"
#include "model/server_info.h"
#include "model/server_info_text.h"

namespace {

std::string LargeDocument() {
  std::string doc = "<TServerInfo><LoginURL>http://www.example.test/</LoginURL><ServerList>(TServerList)";
  for (int i = 0; i < 300; ++i) {
    doc += "<TServerItem><GroupName>Group " + std::to_string(i / 20) + "</GroupName><DisplayName>Server " +
           std::to_string(i) + "</DisplayName><Host>10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
           "</Host><Port>7000</Port><ImageIndex>1</ImageIndex></TServerItem>";
  }
  doc += "</ServerList><UpdateItems>(TUpdateItems)";
  for (int i = 0; i < 100; ++i) {
    doc += "<TUpdateItem><Url>http://files.example.test/f" + std::to_string(i) +
           ".zip</Url><Code>0123456789abcdef0123456789abcdef</Code><FileName>f" + std::to_string(i) +
           ".zip</FileName><DownType>dtBackground</DownType></TUpdateItem>";
  }
  return doc + "</UpdateItems></TServerInfo>";
}

void BM_LoadFromString(benchmark::State& state) {
  std::string key = brevlin::KeySet::Builtin().server_info;
  std::string text =
      "<html>#ServerInfo#" + brevlin::SealServerInfoDocument(LargeDocument(), key, false) + "#ServerInfo#</html>";
  brevlin::TServerInfo info;
  for (auto _ : state) {
    info.LoadFromString(text, key);
    benchmark::DoNotOptimize(info.ServerList().Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadFromString)->Unit(benchmark::kMillisecond);

void BM_LoadFromXmlOnly(benchmark::State& state) {
  std::string doc = LargeDocument();
  brevlin::TServerInfo info;
  for (auto _ : state) {
    info.LoadFromXml(doc);
    benchmark::DoNotOptimize(info.ServerList().Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_LoadFromXmlOnly)->Unit(benchmark::kMillisecond);

// A hostile document: `items` copies of `item` in the server list. The issue's text
// is 245 KB that inflate to 63 MB holding 1.8 million tiny servers.
std::string HugeDocument(std::string_view item, int items) {
  std::string doc = "<TServerInfo><ServerList>(TServerList)";
  doc.reserve(item.size() * static_cast<std::size_t>(items) + 64);
  for (int i = 0; i < items; ++i) doc += item;
  return doc + "</ServerList></TServerInfo>";
}

// The process's peak resident memory in MB (Linux), or -1.
double PeakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

// Restarts the peak count from the memory in use now (Linux), so the figure leaves out
// building the text.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What such a text costs the launcher, refused or not: the time, and the peak memory
// above what was in use before the load. Run one case at a time
// (--benchmark_filter=HugeText/shape) so the peak is its own.
void BM_LoadHugeText(benchmark::State& state, std::string_view item, int items) {
  std::string key = brevlin::KeySet::Builtin().server_info;
  std::string text = brevlin::SealServerInfoDocument(HugeDocument(item, items), key, false);
  state.counters["text_KB"] = static_cast<double>(text.size()) / 1024.0;
  ResetPeakResident();
  double before = PeakResidentMegabytes();
  for (auto _ : state) {
    brevlin::TServerInfo info;
    try {
      info.LoadFromString(text, key);
    } catch (const std::exception&) {
      // refused: what it cost is the figure
    }
    benchmark::DoNotOptimize(info.ServerList().Count());
  }
  state.counters["peak_rss_growth_MB"] = PeakResidentMegabytes() - before;
}
// 63 MB of document: beyond the inflate limit.
BENCHMARK_CAPTURE(BM_LoadHugeText, servers_1800k_63MB, "<S><Host>h</Host><Port>1</Port></S>", 1'800'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// 7 MB of document: within the inflate limit, beyond the markup limit.
BENCHMARK_CAPTURE(BM_LoadHugeText, servers_1800k_7MB, "<i/>", 1'800'000)->Unit(benchmark::kMillisecond)->Iterations(1);
// 1.6 MB of document: within the markup limit, beyond the item limit.
BENCHMARK_CAPTURE(BM_LoadHugeText, servers_400k_2MB, "<i/>", 400'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
