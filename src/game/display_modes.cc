/*
 * Turns display modes into the resolution texts the player picks from, asking the window backend
 * or, without one, using a fixed list; colour depth and refresh rate play no part.
 */
#include "game/display_modes.h"

#include <algorithm>
#include <utility>

namespace brevlin {
namespace {

// What a desktop of recent years offers; the same sizes as the main window's quick list.
const std::vector<kit::DisplayMode> kCommonModes = {
    {800, 600, 32, 60},  {1024, 768, 32, 60}, {1280, 800, 32, 60},  {1280, 1024, 32, 60}, {1366, 768, 32, 60},
    {1440, 900, 32, 60}, {1600, 900, 32, 60}, {1680, 1050, 32, 60}, {1920, 1080, 32, 60},
};

}  // namespace

std::vector<std::string> DisplayModeTexts(const std::vector<kit::DisplayMode>& Modes) {
  std::vector<std::pair<int, int>> sizes;
  for (const kit::DisplayMode& m : Modes) {
    if (m.width > 640) sizes.emplace_back(m.width, m.height);
  }
  // Sorting by width, then height, lets unique drop a size offered at several depths or rates:
  // 1024x768 at 60 and 75 Hz becomes one entry.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<std::string> texts;
  texts.reserve(sizes.size());
  for (auto [w, h] : sizes) texts.push_back(std::to_string(w) + "x" + std::to_string(h));
  return texts;
}

std::vector<std::string> GetDisplayModes(kit::Host* Backend) {
  return DisplayModeTexts(Backend != nullptr ? Backend->DisplayModes() : kCommonModes);
}

}  // namespace brevlin
