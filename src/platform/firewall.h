// The launcher's own program on the list of programs the Windows firewall lets accept
// connections, so that the system does not stop the game's traffic to it (or ask the
// player about it) later.
#pragma once

#include <filesystem>
#include <string_view>

namespace brevlin::platform {

// Windows: puts `image` on the current profile's list of authorised programs under
// `name`, for every network and both IP versions, replacing an entry of the same path.
// Nothing is reported: without COM, without the rights or without the firewall service
// the launcher simply goes on. Linux: nothing to do (the launcher listens on loopback
// only).
void AuthorizeFirewall(std::string_view name, const std::filesystem::path& image);

}  // namespace brevlin::platform
