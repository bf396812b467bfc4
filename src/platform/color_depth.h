// The game client draws in 32-bit colour only. A display running at another depth is set
// to 32 bits per pixel for this session (not stored in the user's settings), as the
// launcher starts.
#pragma once

#include <optional>

namespace brevlin::platform {

// Reads the primary display's mode and asks for 32 bits per pixel when it runs at
// another depth. Answers the system's refusal code when that change was refused, nothing
// otherwise (already 32 bits, a mode that cannot be read, a change that took). Linux
// leaves the depth to the window system and always answers nothing.
std::optional<long> RepairColorDepth();

}  // namespace brevlin::platform
