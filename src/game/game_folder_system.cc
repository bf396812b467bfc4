/*
 * Forwards each question of the game-folder detection to the platform layer or to DriveFreeSpace,
 * adding nothing of its own; this is the running system's side of IGameFolderSystem.
 */
#include "game/game_folder_system.h"

#include "game/game_folder.h"
#include "platform/game_folders.h"

namespace brevlin {

std::vector<std::string> SystemGameFolders::DriveList() { return platform::DriveList(); }

std::optional<std::uint64_t> SystemGameFolders::FreeSpace(const std::string& Root) { return DriveFreeSpace(Root); }

std::string SystemGameFolders::InstalledGamePath() { return platform::InstalledGamePath(); }

std::vector<std::string> SystemGameFolders::Subfolders(const std::filesystem::path& Folder) {
  return platform::SearchableSubfolders(Folder);
}

}  // namespace brevlin
