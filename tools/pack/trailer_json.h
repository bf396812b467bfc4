// What the trailer commands and assemble share: the configuration record as the JSON
// object that trailer read prints and trailer write and assemble take (the record's field
// names as keys), and the test whether a file already ends with a trailer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "app/embedded_config.h"
#include "crypto/keys.h"

namespace brevlin::pack {

nlohmann::json ConfigToJson(const TEmbeddedConfig& config);

// Missing keys stay empty, false or 0. Throws UsageError naming the key for an unknown
// key or a value of the wrong kind.
TEmbeddedConfig ConfigFromJson(const nlohmann::json& j);

// The JSON document of `path` ("-" for standard input); UsageError when it is no JSON.
nlohmann::json ReadConfigJson(const std::string& path);

// True when `path` ends with a configuration trailer that deciphers with `keys`.
bool EndsWithTrailer(const std::string& path, const KeySet& keys);

void RequireExistingFile(const std::string& path);  // UsageError naming the path

}  // namespace brevlin::pack
