/*
 * Returns dlFailed when the desktop path is empty or not an existing folder; otherwise the
 * platform layer makes the link.
 */
#include "game/desktop_shortcut.h"

namespace brevlin {

platform::TDesktopLinkResult CreateDesktopShortcut(const std::filesystem::path& Target, std::string_view Name,
                                                   const std::filesystem::path& Desktop) {
  std::error_code ec;
  if (Desktop.empty() || !std::filesystem::is_directory(Desktop, ec)) return platform::TDesktopLinkResult::dlFailed;
  return platform::CreateDesktopLink(Desktop, Target, Name);
}

}  // namespace brevlin
