// Host-name lookup for the login-gate connection.
#pragma once

#include <string>
#include <string_view>

namespace brevlin::platform {

// The first IPv4 address of `name` as dotted text ("10.0.0.7"). A name that cannot be
// resolved comes back unchanged, so the connection attempt that follows fails with an
// ordinary connection error instead of the lookup raising one. Blocks while it asks the
// system's resolver.
std::string ResolveHost(std::string_view name);

}  // namespace brevlin::platform
