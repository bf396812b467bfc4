// The system services the game-folder detection asks, behind an interface so the tests
// can give it drives of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brevlin {

class IGameFolderSystem {
 public:
  virtual ~IGameFolderSystem() = default;
  virtual std::vector<std::string> DriveList() = 0;
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& Root) = 0;
  // The folder the game's installer recorded; empty when none.
  virtual std::string InstalledGamePath() = 0;
  // The subfolders a deep search enters. Called on the search's worker thread.
  virtual std::vector<std::string> Subfolders(const std::filesystem::path& Folder) = 0;
};

// The running system's answers.
class SystemGameFolders : public IGameFolderSystem {
 public:
  std::vector<std::string> DriveList() override;
  std::optional<std::uint64_t> FreeSpace(const std::string& Root) override;
  std::string InstalledGamePath() override;
  std::vector<std::string> Subfolders(const std::filesystem::path& Folder) override;
};

}  // namespace brevlin
