// Standard Base64 ("A-Z a-z 0-9 + /", "=" padding): the text form of enciphered buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace brevlin {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Throws CodecError on characters outside the alphabet or a bad length.
Bytes Base64Decode(std::string_view text);

}  // namespace brevlin
