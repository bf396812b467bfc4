/*
 * Wraps the platform HTTP client as a download fetcher. Each Get first sets the response size cap,
 * then fetches into Body. Abort raises a flag whose address the client was given at construction.
 */
#include <atomic>

#include "mini/resource_fetcher.h"
#include "platform/http_client.h"

namespace brevlin {
namespace {

class THttpResourceFetcher : public IResourceFetcher {
 public:
  THttpResourceFetcher() : FClient(Options(FAborted)) {}

  void Get(const std::string& Url, std::vector<std::uint8_t>& Body, std::uint64_t MaxBody) override {
    FClient.SetMaxBody(MaxBody);
    FClient.Get(Url, Body);
  }

  void Abort() override { FAborted = true; }

 private:
  static platform::HttpOptions Options(const std::atomic<bool>& Aborted) {
    platform::HttpOptions options;
    options.UserAgent = kMiniUserAgent;
    options.NoCache = true;
    options.Abort = &Aborted;
    return options;
  }

  // Declared before FClient so the flag already exists when FClient's constructor stores its
  // address.
  std::atomic<bool> FAborted{false};
  platform::HttpClient FClient;
};

}  // namespace

std::unique_ptr<IResourceFetcher> MakeHttpResourceFetcher() { return std::make_unique<THttpResourceFetcher>(); }

}  // namespace brevlin
