// Deciding the game folder: at start-up (the launcher's own folder when it looks like a
// game folder, else the player's choice in the chooser) and again from the settings
// dialog, after which the launcher restarts.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "game/dir_choose.h"

namespace brevlin {

// True when HomePath is set: the launcher's folder is a game folder (or holds data and
// Map), or the player chose a folder in the chooser with OK.
bool CheckGameHome(GameFolderContext& Context, IDirChooseView& View, std::string_view Title);

// Starts the script that ends this launcher and starts NewExe; when OldExe differs it
// also deletes OldExe once the launcher has ended.
using RestartLauncher = std::function<void(const std::filesystem::path& OldExe, const std::filesystem::path& NewExe)>;

// Shows the chooser with the current game folder, then restarts the launcher from the
// game folder (the new one after OK, the same one otherwise) whatever happened.
void ReChooseGameFolder(GameFolderContext& Context, IDirChooseView& View, const RestartLauncher& Restart);

}  // namespace brevlin
