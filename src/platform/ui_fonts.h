// Where the system keeps a font that covers simplified Chinese, for the UI toolkit.
#pragma once

#include <filesystem>
#include <vector>

namespace brevlin::platform {

// Font files to try for the user interface, best first; only files that exist. Linux:
// WenQuanYi Micro Hei (the fonts-wqy-microhei package), then other CJK fonts found in the
// usual font folders. Windows: Microsoft YaHei, then SimSun.
std::vector<std::filesystem::path> UiFontFiles();

}  // namespace brevlin::platform
