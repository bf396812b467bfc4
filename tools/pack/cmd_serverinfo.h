// brevlin-pack serverinfo encode|decode and securityfile write|read.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "app/keys.h"

namespace brevlin::pack {

// Adds the two command groups to `app`. `keys` gives the keys in use (the built-in ones
// or those of --keys). A command that fails throws an exception whose message is the
// one-line error for standard error.
void AddServerInfoCommands(CLI::App& app, std::function<KeySet()> keys);

}  // namespace brevlin::pack
