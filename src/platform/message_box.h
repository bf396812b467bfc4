// A message for the player where the launcher's own windows cannot show it: before they
// exist, or when they cannot be made.
#pragma once

#include <string_view>

namespace brevlin::platform {

// Windows: the system's message box without a caption, at its default place, waiting
// for OK. Linux: the text on standard error.
void ShowPlainMessage(std::string_view utf8_text);

}  // namespace brevlin::platform
