// Windows: the resource script compiled the four files in as RCDATA resources.
#include <string>

#include "game/launcher_resources.h"
#include "platform/program_resource.h"

namespace brevlin {

std::span<const std::uint8_t> LauncherResource(TLauncherResource Resource) {
  return platform::ProgramResource(std::string(LauncherResourceName(Resource)));
}

}  // namespace brevlin
