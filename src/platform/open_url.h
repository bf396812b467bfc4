// Opening a web page in the user's browser.
#pragma once

#include <string_view>

namespace brevlin::platform {

// True for an absolute http:// or https:// address without spaces, control characters
// or quotes: the only addresses the launcher hands to the system browser.
bool IsBrowserUrl(std::string_view url);

// Starts the system browser on `url` without waiting for it (Linux: xdg-open, started
// directly with the address as its only argument, never through a shell; Windows: the
// shell's open verb). Refuses anything IsBrowserUrl rejects. False when refused or when
// the browser could not be started.
bool OpenUrlInBrowser(std::string_view url);

}  // namespace brevlin::platform
