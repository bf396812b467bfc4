// Levels of a log line. Every call site of the launcher logs at llMessage.
#pragma once

#include <cstdint>

namespace brevlin {

enum TLogLevel : std::uint8_t { llMessage = 0, llFatal = 1, llError = 2, llWarning = 3, llDebug = 4 };

}  // namespace brevlin
