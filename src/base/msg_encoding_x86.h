// SSSE3 kernels of the 6-bit codec for whole groups: 12 bytes <-> 16 characters per step.
// They give the same output as the scalar loops; the caller picks them at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brevlin::detail {

bool HaveSsse3();

// Encodes the first `groups` groups of three bytes; returns the number of groups done
// (a multiple of 4, so the caller finishes the rest with the scalar loop).
std::size_t SixBitEncodeGroupsSsse3(const std::uint8_t* src, std::size_t groups, char* dest);

// Decodes whole groups of four characters; returns the number of groups done. It writes
// 16 bytes per step, so it stops early enough never to write past 3 * groups bytes.
std::size_t SixBitDecodeGroupsSsse3(const char* src, std::size_t groups, std::uint8_t* dest);

// The same with AVX2, eight groups per step.
bool HaveAvx2();
std::size_t SixBitEncodeGroupsAvx2(const std::uint8_t* src, std::size_t groups, char* dest);
std::size_t SixBitDecodeGroupsAvx2(const char* src, std::size_t groups, std::uint8_t* dest);

// The widest kernel this processor runs, then the SSSE3 one for what is left.
inline std::size_t SixBitEncodeGroupsFast(const std::uint8_t* src, std::size_t groups, char* dest) {
  std::size_t done = HaveAvx2() ? SixBitEncodeGroupsAvx2(src, groups, dest) : 0;
  if (HaveSsse3()) done += SixBitEncodeGroupsSsse3(src + done * 3, groups - done, dest + done * 4);
  return done;
}

inline std::size_t SixBitDecodeGroupsFast(const char* src, std::size_t groups, std::uint8_t* dest) {
  std::size_t done = HaveAvx2() ? SixBitDecodeGroupsAvx2(src, groups, dest) : 0;
  if (HaveSsse3()) done += SixBitDecodeGroupsSsse3(src + done * 4, groups - done, dest + done * 3);
  return done;
}

}  // namespace brevlin::detail
