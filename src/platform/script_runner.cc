/*
 * Builds script file stems for the per-system runners from four 32-bit draws of
 * std::random_device, eight hex digits each.
 */
#include "platform/script_runner.h"

#include <cstdint>
#include <random>
#include <string>

#include "platform/script_runner_name.h"

namespace brevlin::platform {

std::string RandomScriptStem() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = device();
    // Digits come lowest nibble first: a draw of 0x1A2B3C4D adds "D4C3B2A1".
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) out += kHex[bits & 0xF];
  }
  return out;
}

}  // namespace brevlin::platform
