// The resolutions the player may pick for the game client: what the display offers
// wider than 640 pixels, each size once, smallest first, written "1024x768".
#pragma once

#include <string>
#include <vector>

#include "ui/kit/host.h"

namespace brevlin {

std::vector<std::string> DisplayModeTexts(const std::vector<kit::DisplayMode>& Modes);

// The list from the window backend; without one (no window system to ask) a fixed list
// of common sizes.
std::vector<std::string> GetDisplayModes(kit::Host* Backend);

}  // namespace brevlin
