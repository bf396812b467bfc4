// Platforms whose HTTP client has not come yet: every fetch fails with a clear reason.
#include <stdexcept>

#include "mini/resource_fetcher.h"

namespace brevlin {
namespace {

class TNoResourceFetcher : public IResourceFetcher {
 public:
  void Get(const std::string&, std::vector<std::uint8_t>&, std::uint64_t) override {
    throw std::runtime_error("this platform has no HTTP client yet");
  }
  void Abort() override {}
};

}  // namespace

std::unique_ptr<IResourceFetcher> MakeHttpResourceFetcher() { return std::make_unique<TNoResourceFetcher>(); }

}  // namespace brevlin
