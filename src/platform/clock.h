// The 32-bit millisecond tick count. Ages are differences taken modulo 2^32, so callers
// subtract with uint32_t arithmetic and never compare two ticks directly.
#pragma once

#include <cstdint>

namespace brevlin::platform {

// Milliseconds since an arbitrary start, wrapping every 49.7 days.
std::uint32_t TickCount();

// Milliseconds from `since` to `now`, correct across one wrap of the counter.
constexpr std::uint32_t TicksSince(std::uint32_t since, std::uint32_t now) { return now - since; }

}  // namespace brevlin::platform
