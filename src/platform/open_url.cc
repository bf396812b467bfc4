// The address check shared by every platform's browser launch.
#include "platform/open_url.h"

namespace brevlin::platform {

bool IsBrowserUrl(std::string_view url) {
  auto starts_with_ci = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  std::size_t scheme = starts_with_ci("http://") ? 7 : starts_with_ci("https://") ? 8 : 0;
  if (scheme == 0 || url.size() == scheme || url.size() > 4096) return false;
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  }
  return true;
}

}  // namespace brevlin::platform
