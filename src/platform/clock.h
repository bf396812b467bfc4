// The 32-bit millisecond tick count. Ages are differences taken modulo 2^32, so callers
// subtract with uint32_t arithmetic and never compare two ticks directly.
#pragma once

#include <cstdint>

namespace brevlin::platform {

// Milliseconds since an arbitrary start, wrapping every 49.7 days.
std::uint32_t TickCount();

// Milliseconds from `since` to `now`, correct across one wrap of the counter.
constexpr std::uint32_t TicksSince(std::uint32_t since, std::uint32_t now) { return now - since; }

// The same for a stamp that another thread may have taken after `now` was read: such a
// stamp is no age at all, where TicksSince would make it nearly 2^32 ms old. Ages from
// 2^31 ms (24.8 days) on read as 0, so this serves only short ages such as lock times.
constexpr std::uint32_t AgeSince(std::uint32_t since, std::uint32_t now) {
  const std::uint32_t age = now - since;
  return age > 0x7FFFFFFFu ? 0 : age;
}

}  // namespace brevlin::platform
