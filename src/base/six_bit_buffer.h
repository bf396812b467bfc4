// The 6-bit transformation of the image-library headers, on buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brevlin {

// EncodeBuf6 writes the characters and a zero to dest (room: SixBitEncodedLength(len) + 1)
// and returns their number. DecodeBuf6 decodes complete groups of four characters only,
// three bytes each (a trailing partial group is ignored), writes no terminating zero and
// returns the number of bytes written.
std::size_t EncodeBuf6(std::span<const std::uint8_t> src, char* dest);
std::size_t DecodeBuf6(std::string_view src, std::uint8_t* dest);

}  // namespace brevlin
