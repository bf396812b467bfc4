// MD5 digests: the password digest of the micro-client version package, the checksums of
// the resource site.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brevlin {

// The digest of the bytes as 32 lower-case hexadecimal characters.
std::string Md5Hex(std::span<const std::uint8_t> data);

}  // namespace brevlin
