// brevlin-pack trailer read|write: the enciphered configuration record at the end of a
// launcher file, as a JSON object with the record's field names.
#include <CLI/CLI.hpp>

#include <filesystem>

#include "app/embedded_config.h"
#include "commands.h"
#include "pack_io.h"
#include "trailer_json.h"

namespace brevlin::pack {
namespace {

// A launcher that already ends with a trailer gets it replaced, never a second one behind
// it: the launcher reads only the last 1,408 bytes.
void WriteTrailer(const TEmbeddedConfig& config, const std::string& target, const KeySet& keys) {
  RequireExistingFile(target);
  const std::uint64_t size = std::filesystem::file_size(target);
  const bool replacing = EndsWithTrailer(target, keys);
  // in_front is the launcher's length without its trailer: the whole file when none is present,
  // otherwise size minus kTrailerSize.
  const std::uint64_t in_front = replacing ? size - kTrailerSize : size;
  try {
    // The skin's offset and size are checked against the bytes in front of the trailer; a
    // TrailerError becomes a usage error that names the file.
    CheckSkinPlacement(config, in_front);
  } catch (const TrailerError& e) {
    throw UsageError(target + ": " + e.what());
  }
  Bytes sealed = SealTrailer(config, keys);
  std::string_view bytes(reinterpret_cast<const char*>(sealed.data()), sealed.size());
  // Replacing writes the new trailer at offset in_front, over the old one; otherwise it is
  // appended at the end of the file.
  if (replacing) {
    OverwriteInFile(target, in_front, bytes);
  } else {
    AppendToFile(target, bytes);
  }
}

}  // namespace

void AddTrailerCommands(CLI::App& app, PackContext& ctx) {
  auto* trailer = app.add_subcommand("trailer", "Read, append or replace the configuration trailer of a launcher file");
  trailer->require_subcommand(1);

  auto read_file = std::make_shared<std::string>();
  auto* read = trailer->add_subcommand("read", "Print the configuration of FILE as a JSON object");
  read->add_option("FILE", *read_file, "Launcher file")->required();
  // Any failure while reading is reported as "no valid configuration trailer", with the underlying
  // message in brackets.
  read->callback([&ctx, read_file] {
    RequireExistingFile(*read_file);
    TEmbeddedConfig c;
    try {
      c = ReadTrailerOfFile(*read_file, ctx.Keys());
    } catch (const std::exception& e) {
      throw UsageError(*read_file + ": no valid configuration trailer (" + e.what() + ")");
    }
    WriteStdout(ConfigToJson(c).dump(2) + "\n");
  });

  auto config_file = std::make_shared<std::string>();
  auto target = std::make_shared<std::string>();
  auto* write = trailer->add_subcommand(
      "write",
      "Append a trailer built from CONFIG.json to FILE, or replace the trailer FILE already ends with. Keys: "
      "ConfigTitle, ServerListURL, ServerListURL1, ServerListURL2, UseShield, ShieldInfoURL, ShieldInfoURL1, "
      "SkinSize, SkinOffset (missing: empty/false/0). Texts must have a code page 936 form; the skin must lie "
      "within FILE in front of the trailer");
  write->add_option("CONFIG", *config_file, "JSON configuration (- for stdin)")->required();
  write->add_option("FILE", *target, "Launcher file to append to (or whose trailer to replace)")->required();
  write->callback(
      [&ctx, config_file, target] { WriteTrailer(ConfigFromJson(ReadConfigJson(*config_file)), *target, ctx.Keys()); });
}

}  // namespace brevlin::pack
