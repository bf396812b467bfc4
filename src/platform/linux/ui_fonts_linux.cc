#include <algorithm>
#include <system_error>

#include "platform/ui_fonts.h"

namespace brevlin::platform {

std::vector<std::filesystem::path> UiFontFiles() {
  namespace fs = std::filesystem;
  // Fixed paths first: the tests' golden images are drawn with the first of these, so
  // the choice must not depend on what else happens to be installed.
  static const char* const kKnown[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",   "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/arphic/uming.ttc",
  };
  std::vector<fs::path> out;
  std::error_code ec;
  for (const char* p : kKnown) {
    if (fs::is_regular_file(p, ec)) out.emplace_back(p);
  }
  // Then any other WenQuanYi or Droid fallback file under the font folders.
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.find("wqy") != std::string::npos || name.find("DroidSansFallback") != std::string::npos) {
        if (std::find(out.begin(), out.end(), it->path()) == out.end()) out.push_back(it->path());
      }
    }
  }
  return out;
}

}  // namespace brevlin::platform
