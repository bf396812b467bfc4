/*
 * Builds a path under the game folder by splitting the name on either slash; empty parts are
 * skipped, so "Data\\Map\" becomes Home/Data/Map.
 */
#include "game/game_path.h"

#include <string>

namespace brevlin {

std::filesystem::path GamePath(const std::filesystem::path& Home, std::string_view Relative) {
  std::filesystem::path path = Home;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) path /= part;
    part.clear();
  };
  for (const char c : Relative) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return path;
}

}  // namespace brevlin
