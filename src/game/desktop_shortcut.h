// The launcher's link on the player's desktop, made once by the start-up chain.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/desktop_link.h"

namespace brevlin {

// Links Target (the launcher's full path) under the title Name on the desktop, unless a
// link of that name is there already. Nothing happens when the desktop is unknown.
platform::TDesktopLinkResult CreateDesktopShortcut(const std::filesystem::path& Target, std::string_view Name,
                                                   const std::filesystem::path& Desktop = platform::DesktopFolder());

}  // namespace brevlin
