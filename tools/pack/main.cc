// brevlin-pack: the operator's tool. Everything a launcher and a resource site need is
// produced here, and everything it produces can be read back.
#include <CLI/CLI.hpp>

#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  using namespace brevlin::pack;
  CLI::App app{"brevlin-pack: build and inspect Brevlin launchers and resource sites"};
  app.set_help_all_flag("--help-all", "Show every subcommand's help");
  app.require_subcommand(1);
  // ctx lives until main returns; the command groups keep a reference to it in their callbacks.
  PackContext ctx;
  app.add_option("--keys", ctx.keys_file, "Keys file to use instead of the keys this tool was built with")
      ->check(CLI::ExistingFile);

  AddTextCommands(app, ctx);
  AddSixbitCommands(app, ctx);
  AddTrailerCommands(app, ctx);
  AddServerInfoCommands(app, ctx);
  AddLibCommands(app, ctx);
  AddSiteCommands(app, ctx);
  AddMinipackCommands(app, ctx);
  AddMiniServeCommands(app, ctx);
  AddSkinCommands(app, ctx);
  AddEmbedCommands(app, ctx);
  AddAssembleCommands(app, ctx);
  AddUpdatesCommands(app, ctx);
#if BREVLIN_PACK_SKIN_PREVIEW
  AddSkinPreviewCommands(app, ctx);
#endif

  // Command callbacks run inside parse, so their exceptions arrive here too. The two help
  // exceptions must be caught before ParseError, because CLI11 derives them from it and they exit
  // through app.exit. Every other error becomes one line on stderr and exit code 1.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "brevlin-pack: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "brevlin-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
