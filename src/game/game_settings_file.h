// The player's game settings file: one per launcher title in the user's temporary
// folder, section "客户端", written by the settings dialog and read at start-up over
// what the server information imposed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "state/launcher_state.h"

namespace brevlin {

inline constexpr std::string_view kSettingSection = "客户端";
inline constexpr std::string_view kKeyScreenSize = "分辨率";
inline constexpr std::string_view kKeyFullScreen = "窗口化";  // 1 means full screen, despite the name
inline constexpr std::string_view kKeyVBlank = "垂直同步";
inline constexpr std::string_view kKeyDo3D = "3D加速";
inline constexpr std::string_view kKeyHighQuality = "高画质";

// `TempFolder` + separator + `Title` + ".ini" (a doubled separator is harmless).
std::filesystem::path GetSettingFileName(const std::filesystem::path& TempFolder, std::string_view Title);

// Reads the file over `Settings`: a missing file or key keeps the current value; the
// stored size is taken only when `DisplayModes` lists it (another monitor may not).
void LoadGameSetting(TGameSettings& Settings, const std::filesystem::path& File,
                     const std::vector<std::string>& DisplayModes);

// Writes all five keys, keeping whatever else the file holds. Failures are not reported:
// the settings stay in effect for this run.
void SaveGameSetting(const TGameSettings& Settings, const std::filesystem::path& File);

}  // namespace brevlin
