// brevlin-pack: the operator's tool. One subcommand group per kind of thing it makes or
// reads: `brevlin-pack <group> <verb> ...`, --help on every level.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cmd_serverinfo.h"

namespace brevlin::pack {
void AddLibCommands(CLI::App& app);
void AddSiteCommands(CLI::App& app);
void AddMinipackCommands(CLI::App& app);
}  // namespace brevlin::pack

int main(int argc, char** argv) {
  CLI::App app{"brevlin-pack: builds and reads what an operator publishes for Brevlin launchers"};
  app.require_subcommand(1);
  std::string keys_file;
  app.add_option("--keys", keys_file, "Keys file to use instead of the keys this tool was built with")
      ->check(CLI::ExistingFile);
  auto keys = [&keys_file] {
    return keys_file.empty() ? brevlin::KeySet::Builtin() : brevlin::KeySet::FromFile(keys_file);
  };
  brevlin::pack::AddLibCommands(app);
  brevlin::pack::AddSiteCommands(app);
  brevlin::pack::AddMinipackCommands(app);
  brevlin::pack::AddServerInfoCommands(app, keys);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "brevlin-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
