// brevlin-pack trailer read|write: the enciphered configuration record at the end of a
// launcher file, as a JSON object with the record's field names.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "app/embedded_config.h"
#include "commands.h"
#include "pack_io.h"

namespace brevlin::pack {
namespace {

using nlohmann::json;

constexpr const char* kTextFields[] = {"ConfigTitle",    "ServerListURL", "ServerListURL1",
                                       "ServerListURL2", "ShieldInfoURL", "ShieldInfoURL1"};

std::string* TextField(TEmbeddedConfig& c, std::string_view name) {
  if (name == "ConfigTitle") return &c.ConfigTitle;
  if (name == "ServerListURL") return &c.ServerListURL;
  if (name == "ServerListURL1") return &c.ServerListURL1;
  if (name == "ServerListURL2") return &c.ServerListURL2;
  if (name == "ShieldInfoURL") return &c.ShieldInfoURL;
  if (name == "ShieldInfoURL1") return &c.ShieldInfoURL1;
  return nullptr;
}

json ToJson(TEmbeddedConfig c) {
  json j = json::object();
  for (const char* name : kTextFields) j[name] = *TextField(c, name);
  j["UseShield"] = c.UseShield;
  j["SkinSize"] = c.SkinSize;
  j["SkinOffset"] = c.SkinOffset;
  return j;
}

std::int32_t ToInt32(const json& v, const std::string& key) {
  if (!v.is_number_integer()) throw UsageError(key + " must be a whole number");
  auto n = v.get<std::int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw UsageError(key + " does not fit a 32-bit number");
  return static_cast<std::int32_t>(n);
}

TEmbeddedConfig FromJson(const json& j) {
  if (!j.is_object()) throw UsageError("the configuration must be one JSON object");
  TEmbeddedConfig c;
  for (const auto& [key, value] : j.items()) {
    if (std::string* text = TextField(c, key)) {
      if (!value.is_string()) throw UsageError(key + " must be a text");
      *text = value.get<std::string>();
    } else if (key == "UseShield") {
      if (!value.is_boolean()) throw UsageError("UseShield must be true or false");
      c.UseShield = value.get<bool>();
    } else if (key == "SkinSize") {
      c.SkinSize = ToInt32(value, key);
    } else if (key == "SkinOffset") {
      c.SkinOffset = ToInt32(value, key);
    } else {
      throw UsageError("unknown configuration key " + key);
    }
  }
  return c;
}

void RequireExistingFile(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) throw UsageError(path + " is not an existing file");
}

bool EndsWithTrailer(const std::string& path, const KeySet& keys) {
  try {
    ReadTrailerOfFile(path, keys);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A launcher that already ends with a trailer gets it replaced, never a second one behind
// it: the launcher reads only the last 1,408 bytes.
void WriteTrailer(const TEmbeddedConfig& config, const std::string& target, const KeySet& keys) {
  RequireExistingFile(target);
  const std::uint64_t size = std::filesystem::file_size(target);
  const bool replacing = EndsWithTrailer(target, keys);
  const std::uint64_t in_front = replacing ? size - kTrailerSize : size;
  try {
    CheckSkinPlacement(config, in_front);
  } catch (const TrailerError& e) {
    throw UsageError(target + ": " + e.what());
  }
  Bytes sealed = SealTrailer(config, keys);
  std::string_view bytes(reinterpret_cast<const char*>(sealed.data()), sealed.size());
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
  read->callback([&ctx, read_file] {
    RequireExistingFile(*read_file);
    TEmbeddedConfig c;
    try {
      c = ReadTrailerOfFile(*read_file, ctx.Keys());
    } catch (const std::exception& e) {
      throw UsageError(*read_file + ": no valid configuration trailer (" + e.what() + ")");
    }
    WriteStdout(ToJson(c).dump(2) + "\n");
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
  write->callback([&ctx, config_file, target] {
    json j;
    try {
      j = json::parse(ReadWholeFile(*config_file));
    } catch (const json::parse_error& e) {
      throw UsageError(*config_file + " is not valid JSON: " + e.what());
    }
    WriteTrailer(FromJson(j), *target, ctx.Keys());
  });
}

}  // namespace brevlin::pack
