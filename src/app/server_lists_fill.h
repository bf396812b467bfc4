// Filling the main window's lists from the server information.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/server_lists_view.h"
#include "model/server_info.h"

namespace brevlin {

// The display sizes offered for the game, in order; entry 1 is selected after a fill.
inline constexpr std::array<std::string_view, 9> kResolutionTexts = {
    "800*600", "1024*768", "1280*800", "1280*1024", "1366*768", "1440*900", "1660*900", "1680*1050", "1920*1080"};

// First the web views (to LoginURL) and link buttons (address by kind, enabled exactly
// when it is not empty), then the server trees (grouped, expanded), the server
// comboboxes (entry 0 selected) and the resolution comboboxes.
void FillServerLists(const TServerInfo& info, IServerListsView& view);

// The first top-level node whose text equals GroupName without regard to letter case;
// otherwise a new one (image 0 when the tree has images).
std::size_t FindOrAddGroupNode(IServerTreeControl& tree, std::string_view GroupName);

}  // namespace brevlin
