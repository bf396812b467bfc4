// brevlin-pack assemble: one operator's launcher from the program, a configuration, a
// skin and an embedded-file block, laid out as the launcher reads them:
//   executable | skin (SkinOffset, SkinSize) | embedded files | trailer (1,408 bytes)
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "app/embedded_config.h"
#include "commands.h"
#include "embed_block.h"
#include "pack_io.h"
#include "trailer_json.h"

namespace brevlin::pack {
namespace {

namespace fs = std::filesystem;

struct AssembleOptions {
  std::string exe, config, skin, embed, out;
};

void Assemble(const AssembleOptions& o, const KeySet& keys) {
  RequireExistingFile(o.exe);
  // The launcher reads only the last trailer; a second one would leave the first as
  // dead bytes in front of the skin.
  if (EndsWithTrailer(o.exe, keys)) throw UsageError("--exe " + o.exe + " already ends with a configuration trailer");
  const nlohmann::json j = ReadConfigJson(o.config);
  for (const char* set_here : {"SkinSize", "SkinOffset"}) {
    if (j.is_object() && j.contains(set_here)) throw UsageError(o.config + ": " + set_here + " is set by assemble");
  }
  TEmbeddedConfig config;
  About(o.config, [&] { config = ConfigFromJson(j); });

  std::string launcher = ReadWholeFile(o.exe);
  const std::string skin = o.skin.empty() ? std::string() : ReadWholeFile(o.skin);
  if (launcher.size() + skin.size() > INT32_MAX) throw UsageError("SkinOffset: executable and skin exceed 2 GiB");
  // Without a skin the block still starts behind the program: SkinOffset 0 would make
  // the launcher read its own code as embedded files.
  config.SkinOffset = static_cast<std::int32_t>(launcher.size());
  config.SkinSize = static_cast<std::int32_t>(skin.size());
  launcher += skin;
  if (!o.embed.empty()) {
    const std::string block = ReadWholeFile(o.embed);
    std::istringstream in(block);
    ReadEmbeddedBlockStrictly(in, 0, block.size(), "--embed " + o.embed);
    launcher += block;
  }
  Bytes sealed;
  About(o.config, [&] { sealed = SealTrailer(config, keys); });
  launcher.append(reinterpret_cast<const char*>(sealed.data()), sealed.size());
  WriteFileAtomically(o.out, launcher);
  // The program keeps its execute permission.
  fs::permissions(o.out, fs::status(o.exe).permissions());
}

}  // namespace

void AddAssembleCommands(CLI::App& app, PackContext& ctx) {
  auto o = std::make_shared<AssembleOptions>();
  auto* assemble = app.add_subcommand(
      "assemble",
      "Write LAUNCHER: the executable, the skin, the embedded-file block and a trailer from CONFIG.json (the keys of "
      "trailer write, without SkinSize and SkinOffset, which assemble sets)");
  assemble->add_option("--exe", o->exe, "The launcher program as built")->required();
  assemble->add_option("--config", o->config, "JSON configuration (- for stdin)")->required();
  assemble->add_option("--skin", o->skin, "Skin file, appended as it is");
  assemble->add_option("--embed", o->embed, "Embedded-file block (from embed build)");
  assemble->add_option("--out", o->out, "Launcher file to write")->required();
  assemble->callback([&ctx, o] { Assemble(*o, ctx.Keys()); });
}

}  // namespace brevlin::pack
