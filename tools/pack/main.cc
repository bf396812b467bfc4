// brevlin-pack: the operator's tool. One subcommand group per kind of thing it makes or
// reads: `brevlin-pack <group> <verb> ...`, --help on every level.
#include <CLI/CLI.hpp>

namespace brevlin::pack {
void AddLibCommands(CLI::App& app);
void AddSiteCommands(CLI::App& app);
void AddMinipackCommands(CLI::App& app);
}  // namespace brevlin::pack

int main(int argc, char** argv) {
  CLI::App app{"brevlin-pack: builds and reads what an operator publishes for Brevlin launchers"};
  app.require_subcommand(1);
  brevlin::pack::AddLibCommands(app);
  brevlin::pack::AddSiteCommands(app);
  brevlin::pack::AddMinipackCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return 0;
}
