// What makes a folder a game folder, and where one is looked for before the player is
// asked: the well-known install folders on every drive and a suggested new folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

// Install folders tried on every drive, relative to its root, most likely first.
inline constexpr std::array<std::string_view, 6> kCandidateFolders = {"网络游戏/Zenthsaga/",
                                                                      "Program Files (x86)/Norvik游戏/Zenthsaga/",
                                                                      "Program Files/Norvik游戏/Zenthsaga/",
                                                                      "游戏/Norvik游戏/Zenthsaga/",
                                                                      "Zenthsaga/",
                                                                      "Zenth/"};

// Names inside a game folder are matched without regard to ASCII letter case, as on the
// system the game comes from ("data" made by the chooser is the game's "Data").
bool HasFolder(const std::filesystem::path& Parent, std::string_view Name);
bool HasFile(const std::filesystem::path& Parent, std::string_view Name);

// Data, Map and Wav exist and Data holds Vorgue.wil or Vorgue.wzl.
bool IsGameFolder(const std::filesystem::path& Folder);
// The weaker test the launcher's own folder passes: data and Map exist.
bool HasDataAndMap(const std::filesystem::path& Folder);

// The candidate folders that exist and are game folders: candidates in order, within
// each the drives from the last to the first. Texts end with a separator.
std::vector<std::string> CandidateGameFolders(const std::vector<std::string>& Drives);

// The root of the drive with the most free space (ties go to the drive later in the
// list) followed by the title and a separator; empty when no drive reports free space.
std::string SuggestedFolder(const std::vector<std::string>& Drives,
                            const std::function<std::optional<std::uint64_t>(const std::string&)>& FreeSpace,
                            std::string_view Title);
// Free space the system reports for a drive root; nothing when it reports none.
std::optional<std::uint64_t> DriveFreeSpace(const std::string& Root);

// Copies the launcher file to Target, replacing an older file there. False when Source
// and Target are the same file (by name or on disk: replacing would delete the running
// launcher), when an existing Target cannot be removed, or when the copy fails.
bool CopyLauncherTo(const std::filesystem::path& Source, const std::filesystem::path& Target);

}  // namespace brevlin
