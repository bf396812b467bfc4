// Test doubles for the game launch: an application whose windows and status line are
// recorded, and a resource service whose listening and package are set by the test.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/game_launch_host.h"

namespace brevlin::testing {

class FakeLaunchHost : public IGameLaunchHost {
 public:
  void Print(TMessageType type, std::string_view message) override { prints.emplace_back(type, message); }
  void ShowErrorBox(std::string_view caption, std::string_view text) override {
    boxes.emplace_back(std::string(caption), std::string(text));
  }
  void MinimizeLauncher() override { events.push_back("minimize"); }
  void HideMainWindow() override { events.push_back("hide"); }
  void ShowMainWindow() override { events.push_back("show"); }

  std::vector<std::pair<TMessageType, std::string>> prints;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::string> events;
};

class FakeResourceService : public IClientResourceService {
 public:
  bool Listening() const override { return listening; }
  void StartListening() override { listening = can_listen; }
  std::uint16_t Port() const override { return port; }
  bool IsResVerFileRead() const override { return package_read; }
  // Reads "a package" when the file is there.
  void LoadResVerPackFromFile(const std::filesystem::path& file) override {
    loads.push_back(file);
    package_read = std::filesystem::exists(file);
  }

  bool listening = true;
  bool can_listen = true;
  std::uint16_t port = 10555;
  bool package_read = false;
  std::vector<std::filesystem::path> loads;
};

}  // namespace brevlin::testing
