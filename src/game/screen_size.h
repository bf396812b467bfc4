// Client sizes written as text: "1024x768" in the settings file and the settings dialog,
// "1024*768" in the main window's quick list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "state/launcher_state.h"

namespace brevlin {

// Width and height from the first two parts of `Text` split at `Separator`; nothing
// unless both are positive whole numbers.
std::optional<std::pair<int, int>> ParseScreenSize(std::string_view Text, char Separator);

std::string ScreenSizeText(int Width, int Height);  // "1024x768"

// A choice in the main window's resolution list ("1280*800"): used by the next client
// started, not stored. A text that is no size changes nothing.
void FPLOnChange(TGameSettings& Settings, std::string_view Text);

}  // namespace brevlin
