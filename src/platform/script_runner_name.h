// Shared by the per-system script runners.
#pragma once

#include <string>

namespace brevlin::platform {

// 32 hexadecimal digits from the system's random source: a script name nobody can guess
// ahead.
std::string RandomScriptStem();

}  // namespace brevlin::platform
