/*
 * Makes the Win32 host the launcher's window host. CaptureWindow casts the host back to that type,
 * so it needs a host made by CreateWindowHost.
 */
#include "ui/hosts/win32_host.h"
#include "window_host.h"

namespace brevlin {

std::unique_ptr<kit::Host> CreateWindowHost(std::string* error) { return platform::Win32Host::Create(error); }

std::optional<kit::Image> CaptureWindow(kit::Host& host, std::uint32_t window_id) {
  return static_cast<platform::Win32Host&>(host).Capture(window_id);
}

}  // namespace brevlin
