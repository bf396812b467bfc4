// The kinds of status message the application object shows on the status line.
#pragma once

#include <cstdint>

namespace brevlin {

enum TMessageType : std::uint8_t { mtNormal = 0, mtError = 1, mtWaringin = 2 };

}  // namespace brevlin
