// The kind of a status-line message. Every subsystem that reports to the player's status
// line (the application object's Print) passes one of these; the value picks the colour.
#pragma once

#include <cstdint>

namespace brevlin {

enum TMessageType : std::uint8_t { mtNormal = 0, mtError = 1, mtWaringin = 2 };

}  // namespace brevlin
