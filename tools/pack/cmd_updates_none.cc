// Where the platform has no HTTP client yet, "updates run" says so instead of pretending.
#include "commands.h"

namespace brevlin::pack {

void AddUpdatesCommands(CLI::App& app, PackContext&) {
  CLI::App* group = app.add_subcommand("updates", "Check a published update list (needs an HTTP client)");
  group->allow_extras();
  group->callback([] { throw UsageError("updates: this build has no HTTP client"); });
}

}  // namespace brevlin::pack
