// The help of `brevlin-pack serverinfo encode`: how a server-information document is
// written, with every property of every object and the rule of its value.
#pragma once

#include <string>

namespace brevlin::pack {

std::string ServerInfoDocumentHelp();

}  // namespace brevlin::pack
