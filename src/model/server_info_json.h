// JSON views of the server information for the operator tools: every published property
// under its own name (booleans as JSON booleans, enumerations by value name, numbers as
// numbers), collections as arrays of their items' published properties.
#pragma once

#include <nlohmann/json.hpp>

#include "model/server_info.h"

namespace brevlin {

nlohmann::ordered_json ServerInfoToJson(const TServerInfo& info);
nlohmann::ordered_json SecurityFilesToJson(const TSecurityFiles& files);

}  // namespace brevlin
