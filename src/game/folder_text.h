// Folders as the chooser shows them: UTF-8 texts with the system's separators, ending
// with one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brevlin {

inline constexpr char kPathDelim = static_cast<char>(std::filesystem::path::preferred_separator);

inline std::filesystem::path FolderPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string FolderText(const std::filesystem::path& path) {
  std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

inline std::string IncludeTrailingDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != kPathDelim) folder += kPathDelim;
  return folder;
}

}  // namespace brevlin
