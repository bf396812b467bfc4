// brevlin-pack skin compile|decompile: the operator's skin from its text form (with
// pictures as files beside it) to the stored skin that `assemble --skin` appends, and back.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>

#include "commands.h"
#include "pack_io.h"
#include "skin_pictures.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/stream_reader.h"
#include "ui/skin/stream_text.h"
#include "ui/skin/stream_writer.h"

namespace brevlin::pack {

namespace {

constexpr std::string_view kSkinText = "skin.txt";

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Compile(const PackContext& ctx, const std::string& source, const std::string& out) {
  Bytes sealed;
  About(source, [&] {
    // Picture paths in the text resolve against the source file's folder; a bare file name gives
    // an empty base.
    const std::filesystem::path base = std::filesystem::path(source).parent_path();
    const skin::Object root = skin::ParseComponentText(ReadWholeFile(source), EmbedPictureFiles(base));
    // Parsing, writing and sealing all happen inside About, and the file is written only after
    // they succeed, so a failed compile leaves --out untouched.
    sealed = skin::SealSkin(skin::WriteComponentStream(root), ctx.Keys().skin);
  });
  WriteFileAtomically(out, std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
}

void Decompile(const PackContext& ctx, const std::string& skin_file, const std::filesystem::path& out_dir) {
  skin::Object root;
  About(skin_file, [&] {
    const Bytes data = ToBytes(ReadWholeFile(skin_file));
    // A bare component stream (a skin made elsewhere) reads as it is.
    const bool bare = data.size() >= 4 && std::string_view(reinterpret_cast<const char*>(data.data()), 4) == "TPF0";
    root = skin::ReadComponentStream(bare ? data : skin::OpenSkin(data, ctx.Keys().skin));
  });
  // The output folder is created only after the skin has been read.
  std::filesystem::create_directories(out_dir);
  ExtractPictureFiles(root, out_dir);
  WriteFileAtomically(out_dir / kSkinText, skin::PrintComponentText(root));
}

}  // namespace

void AddSkinCommands(CLI::App& app, PackContext& ctx) {
  auto* skin = app.add_subcommand("skin", "Compile a skin from its text form, or decompile a stored skin");
  skin->require_subcommand(1);

  // Both subcommands use this shape, each with its own instance.
  struct Args {
    std::string input, out;
  };
  auto compile_args = std::make_shared<Args>();
  auto* compile = skin->add_subcommand("compile", "SOURCE.txt (pictures named as X.File = 'path') -> stored skin");
  compile->add_option("SOURCE", compile_args->input, "The skin's text form")->required()->check(CLI::ExistingFile);
  compile->add_option("--out", compile_args->out, "The stored skin to write")->required();
  compile->callback([&ctx, compile_args] { Compile(ctx, compile_args->input, compile_args->out); });

  auto decompile_args = std::make_shared<Args>();
  auto* decompile =
      skin->add_subcommand("decompile", "Stored skin (or a bare TPF0 stream) -> DIR/skin.txt and DIR/images/");
  decompile->add_option("SKIN", decompile_args->input, "The stored skin")->required()->check(CLI::ExistingFile);
  decompile->add_option("--out", decompile_args->out, "The folder to write")->required();
  decompile->callback([&ctx, decompile_args] { Decompile(ctx, decompile_args->input, decompile_args->out); });

  // `skin preview` (rendering a skin offscreen) joins these where the skin window is built.
}

}  // namespace brevlin::pack
