// brevlin-pack: the operator's tool (minimal entry; the full command set joins here).
#include <CLI/CLI.hpp>

#include <iostream>

#include "cmd_serverinfo.h"

int main(int argc, char** argv) {
  CLI::App app{"brevlin-pack: build and inspect Brevlin launchers and resource sites"};
  app.require_subcommand(1);
  std::string keys_file;
  app.add_option("--keys", keys_file, "Keys file to use instead of the keys this tool was built with")
      ->check(CLI::ExistingFile);
  auto keys = [&keys_file] {
    return keys_file.empty() ? brevlin::KeySet::Builtin() : brevlin::KeySet::FromFile(keys_file);
  };
  brevlin::pack::AddServerInfoCommands(app, keys);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "brevlin-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
