// The window host the launcher runs on: SDL2 on Linux, the Win32 host on Windows. The
// build links one of the two implementations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/host.h"
#include "ui/kit/image.h"

namespace brevlin {

// Null with *error when no window can be made (no display).
std::unique_ptr<kit::Host> CreateWindowHost(std::string* error);

// What a window of that host shows now (the state log's screenshot).
std::optional<kit::Image> CaptureWindow(kit::Host& host, std::uint32_t window_id);

}  // namespace brevlin
