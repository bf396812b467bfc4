// The micro-client resource service as the game launch sees it.
#pragma once

#include "game/game_launch_host.h"
#include "mini/download_manager.h"

namespace brevlin {

// Adapts TDownLoaderManager to IClientResourceService by forwarding each call unchanged. It holds
// only a reference, so the manager must outlive this object.
class TMiniResourceService : public IClientResourceService {
 public:
  explicit TMiniResourceService(TDownLoaderManager& Manager) : FManager(Manager) {}

  // Listening reports the manager's socket state; StartListening is what sets that state.
  bool Listening() const override { return FManager.SocketStart(); }
  void StartListening() override { FManager.StartSocekt(); }
  std::uint16_t Port() const override { return FManager.Port(); }
  bool IsResVerFileRead() const override { return FManager.IsResVerFileRead(); }
  void LoadResVerPackFromFile(const std::filesystem::path& FileName) override {
    FManager.LoadResVerPackFromFile(FileName);
  }

 private:
  TDownLoaderManager& FManager;
};

}  // namespace brevlin
