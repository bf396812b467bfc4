// The subcommand groups of brevlin-pack; each adds itself to the application.
#pragma once

#include <CLI/CLI.hpp>

#include "pack_context.h"

namespace brevlin::pack {

void AddTextCommands(CLI::App& app, PackContext& ctx);
void AddSixbitCommands(CLI::App& app, PackContext& ctx);
void AddTrailerCommands(CLI::App& app, PackContext& ctx);
void AddServerInfoCommands(CLI::App& app, PackContext& ctx);
void AddLibCommands(CLI::App& app, PackContext& ctx);
void AddSiteCommands(CLI::App& app, PackContext& ctx);
void AddMinipackCommands(CLI::App& app, PackContext& ctx);
void AddMiniServeCommands(CLI::App& app, PackContext& ctx);
void AddSkinCommands(CLI::App& app, PackContext& ctx);
void AddEmbedCommands(CLI::App& app, PackContext& ctx);
void AddAssembleCommands(CLI::App& app, PackContext& ctx);
void AddUpdatesCommands(CLI::App& app, PackContext& ctx);
// Joins the `skin` group (making it when it is not there yet).
void AddSkinPreviewCommands(CLI::App& app, PackContext& ctx);

}  // namespace brevlin::pack
