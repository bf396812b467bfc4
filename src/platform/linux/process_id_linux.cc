/*
 * Reports this process's id from getpid as a 32-bit unsigned number.
 */
#include <unistd.h>

#include "platform/process_id.h"

namespace brevlin::platform {

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace brevlin::platform
