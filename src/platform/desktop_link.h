// The launcher's link on the user's desktop: a shell link (Windows) or an XDG desktop
// entry (Linux). An existing link of the same name is never replaced, whatever it
// points at: the player may have edited or moved it on purpose.
#pragma once

#include <filesystem>
#include <string_view>

namespace brevlin::platform {

// The user's desktop folder (Linux: ~/Desktop); empty when it cannot be told.
std::filesystem::path DesktopFolder();

// The link's file name for a title: "<title>.desktop" or "<title>.lnk".
std::filesystem::path DesktopLinkName(std::string_view Title);

enum class TDesktopLinkResult { dlCreated, dlExisted, dlFailed };

// Creates Folder/DesktopLinkName(Title) starting Target in Target's folder, with Target's
// icon and Title as its name and description. The link appears whole or not at all.
TDesktopLinkResult CreateDesktopLink(const std::filesystem::path& Folder, const std::filesystem::path& Target,
                                     std::string_view Title);

}  // namespace brevlin::platform
