// The stored skin: the component stream, deflated (zlib with header), then enciphered with
// the skin key. Sealing derives the initialisation block from the deflated bytes, so the
// same skin always seals to the same bytes (an operator can compare builds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"

namespace brevlin::skin {

Bytes SealSkin(std::span<const std::uint8_t> stream, std::string_view skin_key);

// Deciphers and inflates; throws CipherError or ZlibError (a wrong key shows as damaged
// compressed data), and ZlibError when the stream would be larger than `limit`.
Bytes OpenSkin(std::span<const std::uint8_t> sealed, std::string_view skin_key, std::size_t limit = 64u << 20);

}  // namespace brevlin::skin
