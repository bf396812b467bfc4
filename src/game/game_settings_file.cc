/*
 * Reads and writes the client's display settings in an ini file named after the title in the
 * temporary folder. Loading changes only the settings the file holds in usable form and keeps the
 * current values for the rest; saving starts from the file's present contents and overwrites the
 * five setting keys.
 */
#include "game/game_settings_file.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "game/folder_text.h"
#include "game/ini_file.h"
#include "game/screen_size.h"

namespace brevlin {
namespace {

void ReadFlag(const IniFile& Ini, std::string_view Key, bool& Flag) {
  // A missing or non-numeric value leaves the flag as it was; any nonzero number turns it on.
  if (std::optional<int> value = Ini.ReadInteger(kSettingSection, Key)) Flag = *value != 0;
}

}  // namespace

std::filesystem::path GetSettingFileName(const std::filesystem::path& TempFolder, std::string_view Title) {
  // Joined as native text: path's operator/ would fold the doubled separator, and a
  // narrow conversion would lose characters of the title on Windows.
  std::filesystem::path::string_type name = TempFolder.native();
  name += std::filesystem::path::preferred_separator;
  name += FolderPath(std::string(Title) + ".ini").native();
  return std::filesystem::path(name);
}

void LoadGameSetting(TGameSettings& Settings, const std::filesystem::path& File,
                     const std::vector<std::string>& DisplayModes) {
  IniFile ini;
  // A file that cannot be loaded leaves every setting untouched.
  if (!ini.Load(File)) return;
  if (std::optional<std::string> size = ini.Read(kSettingSection, kKeyScreenSize); size && !size->empty()) {
    bool listed = std::any_of(DisplayModes.begin(), DisplayModes.end(),
                              [&](const std::string& mode) { return SameText(mode, *size); });
    std::optional<std::pair<int, int>> parsed = ParseScreenSize(LowerAscii(*size), 'x');
    // The size is used only when it matches an offered mode and parses: "1280X1024" matches
    // "1280x1024" and is lowered before parsing, while a size the display does not offer keeps the
    // old one.
    if (listed && parsed) std::tie(Settings.ScreenWidth, Settings.ScreenHeight) = *parsed;
  }
  ReadFlag(ini, kKeyFullScreen, Settings.FullScreen);
  ReadFlag(ini, kKeyVBlank, Settings.VBlank);
  ReadFlag(ini, kKeyDo3D, Settings.Do3D);
  ReadFlag(ini, kKeyHighQuality, Settings.HighQuality);
}

void SaveGameSetting(const TGameSettings& Settings, const std::filesystem::path& File) {
  IniFile ini;
  // The load result is ignored: a missing file just means starting from an empty ini.
  ini.Load(File);
  auto flag = [](bool on) { return on ? "1" : "0"; };
  ini.Write(kSettingSection, kKeyScreenSize, ScreenSizeText(Settings.ScreenWidth, Settings.ScreenHeight));
  ini.Write(kSettingSection, kKeyFullScreen, flag(Settings.FullScreen));
  ini.Write(kSettingSection, kKeyVBlank, flag(Settings.VBlank));
  ini.Write(kSettingSection, kKeyDo3D, flag(Settings.Do3D));
  ini.Write(kSettingSection, kKeyHighQuality, flag(Settings.HighQuality));
  ini.Save(File);
}

}  // namespace brevlin
