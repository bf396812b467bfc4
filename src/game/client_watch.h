// The game-client watch, one pass a second on the main thread: clients that have ended
// leave ClientProcessList (their process reaped, their handle closed), and the launcher
// shows itself again as soon as fewer than MaxClient clients run.
#pragma once

#include <string>
#include <vector>

#include "game/game_launch_host.h"

namespace brevlin {

void WatchClientProcesses(std::vector<std::string>& ClientProcessList, int MaxClient, IGameLaunchHost& Host);

}  // namespace brevlin
