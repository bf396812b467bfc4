#include "platform/firewall.h"

namespace brevlin::platform {

void AuthorizeFirewall(std::string_view, const std::filesystem::path&) {}

}  // namespace brevlin::platform
