// The running process's id, as scripts that wait for the launcher to end need it.
#pragma once

#include <cstdint>

namespace brevlin::platform {

std::uint32_t CurrentProcessId();

}  // namespace brevlin::platform
