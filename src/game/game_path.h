// Names of files in the game folder as the server information and the launch record give
// them: folder parts separated by "\" (or "/"), which become path parts here, doubled
// separators collapsed.
#pragma once

#include <filesystem>
#include <string_view>

namespace brevlin {

std::filesystem::path GamePath(const std::filesystem::path& Home, std::string_view Relative);

}  // namespace brevlin
