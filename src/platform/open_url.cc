// The address check shared by every platform's browser launch.
#include "platform/open_url.h"

#include "base/text.h"

namespace brevlin::platform {

bool IsBrowserUrl(std::string_view url) {
  std::size_t scheme = StartsWithText(url, "http://") ? 7 : StartsWithText(url, "https://") ? 8 : 0;
  if (scheme == 0 || url.size() == scheme || url.size() > 4096) return false;
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  }
  return true;
}

}  // namespace brevlin::platform
