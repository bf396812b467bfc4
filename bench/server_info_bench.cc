// Loading a server-info text of realistic size (a large operator: 300 servers, 100
// update files), and the layers on their own, so a slow layer shows.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
