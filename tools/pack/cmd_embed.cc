// brevlin-pack embed build|list: the block of files a launcher unpacks into the game
// folder at start-up.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/launcher_embedded_files.h"
#include "commands.h"
#include "embed_block.h"
#include "pack_io.h"
#include "trailer_json.h"

namespace brevlin::pack {
namespace {

using nlohmann::json;

// The per-file options stand in front of the file they belong to and end with it:
//   --path Data --zlib a.wzl --path $Sound b.wav
std::vector<EmbedInput> ParseInputs(const std::vector<std::string>& args) {
  // Options gather in next until a plain argument names the file; then next is stored and reset
  // for the following file.
  std::vector<EmbedInput> inputs;
  EmbedInput next;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns the value after the option and moves i past it, so the loop does not read that value
    // again as a file.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--path") {
      next.path = value();
    } else if (arg == "--name") {
      next.name = value();
    } else if (arg == "--zlib") {
      next.zlib = true;
    } else if (arg == "--replace") {
      next.replace = true;
    } else if (arg.starts_with("--") && arg.size() > 2) {
      throw UsageError("unknown option " + arg);
    } else {
      next.file = arg;
      // Example: --path Data --zlib a.wzl --path $Sound b.wav gives two inputs, {Data, zlib,
      // a.wzl} and {$Sound, b.wav}.
      inputs.push_back(std::move(next));
      next = EmbedInput{};
    }
  }
  // Options with no file after them would otherwise be dropped without notice, so they are
  // refused.
  if (!next.path.empty() || !next.name.empty() || next.zlib || next.replace) {
    throw UsageError("per-file options after the last FILE belong to no file");
  }
  if (inputs.empty()) throw UsageError("no FILE to embed");
  return inputs;
}

json RecordsToJson(const std::vector<ListedRecord>& records) {
  json list = json::array();
  for (const ListedRecord& r : records) {
    // Offset takes the record's data position from r.data; the other keys come from the record
    // itself.
    list.push_back({{"Path", r.record.Path},
                    {"FileName", r.record.FileName},
                    {"ZLib", r.record.ZLib},
                    {"Replace", r.record.Replace},
                    {"Size", r.record.Size},
                    {"Offset", r.data}});
  }
  return list;
}

// A launcher (a file ending with a trailer) has its block between skin and trailer;
// any other file is taken as a block on its own.
std::vector<ListedRecord> ListFile(const std::string& file, const KeySet& keys) {
  RequireExistingFile(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("cannot read " + file);
  const std::uint64_t size = std::filesystem::file_size(file);
  // Without a trailer, the whole file from byte 0 to its size is read as one block.
  if (!EndsWithTrailer(file, keys)) return ReadEmbeddedBlockStrictly(in, 0, size, file);
  const std::optional<EmbeddedBlockRange> block = EmbeddedBlockOf(ReadTrailerOfFile(file, keys), size);
  // A trailer that gives no block range lists as an empty array, not as an error.
  if (!block) return {};
  return ReadEmbeddedBlockStrictly(in, block->Begin, block->End, file);
}

}  // namespace

void AddEmbedCommands(CLI::App& app, PackContext& ctx) {
  auto* embed = app.add_subcommand("embed", "Build or list the block of files a launcher unpacks at start-up");
  embed->require_subcommand(1);

  // Option targets sit in shared_ptrs held by the callbacks, because the callbacks run at parse
  // time, after this function has returned.
  auto out = std::make_shared<std::string>();
  auto* build = embed->add_subcommand(
      "build",
      "Write the embedded-file block of FILE... to BLOCK. In front of each FILE: --path FOLDER (below the game "
      "folder; \"$FOLDER\" below the resource folder), --name NAME (default: the file's name), --zlib (store "
      "compressed), --replace (overwrite an existing file at every start)");
  build->add_option("--out", *out, "Block file to write")->required();
  // Extras are allowed so the per-file options reach ParseInputs through remaining(), in their
  // order, instead of being parsed by CLI11.
  build->allow_extras();
  build->callback([build, out] {
    const std::string block = BuildEmbeddedBlock(ParseInputs(build->remaining()));
    WriteFileAtomically(*out, block);
  });

  auto file = std::make_shared<std::string>();
  auto* list = embed->add_subcommand("list", "Print the records of a launcher's block, or of a block file, as JSON");
  list->add_option("FILE", *file, "Assembled launcher or block file")->required();
  // The list is printed as JSON indented by two spaces, with a closing newline.
  list->callback([&ctx, file] { WriteStdout(RecordsToJson(ListFile(*file, ctx.Keys())).dump(2) + "\n"); });
}

}  // namespace brevlin::pack
