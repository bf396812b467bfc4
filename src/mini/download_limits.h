// How much one download from the resource site may bring. A body beyond its limit is a
// failed transfer: the fetch stops as soon as the announced length or the bytes received
// pass it, so a broken or hostile site cannot fill the launcher's memory (sixteen
// workers fetch at once, in a 32-bit process).
//
// The version package says how many images a part holds but not how many bytes, so a
// part may bring as many image blocks of the largest size as it has images, and never
// more than a ceiling for any part. Files and sounds have no size in the package at all.
#pragma once

#include <algorithm>
#include <cstdint>

namespace brevlin {

// The largest image block a part may carry: a 2048 x 2048 image of 32-bit pixels stored
// raw (zlib adds a few bytes per 16 KiB at worst), with its record. The game's images are
// screen-sized or smaller.
inline constexpr std::uint64_t kMaxImageBlockBytes = (std::uint64_t{16} << 20) + (std::uint64_t{64} << 10);
// The largest part: the operator tools cut parts at 512 KiB unless told otherwise, and
// sixteen parts of this size in flight still fit a 32-bit launcher.
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t{64} << 20;
// The largest file or sound, as the site holds it and once inflated: maps and music are
// a few megabytes; the ceiling leaves room and keeps sixteen in flight affordable.
inline constexpr std::uint64_t kMaxSiteFileBytes = std::uint64_t{64} << 20;

struct TDownloadLimits {
  std::uint64_t ImageBlock = kMaxImageBlockBytes;
  std::uint64_t Part = kMaxPartBytes;
  std::uint64_t File = kMaxSiteFileBytes;
};

// The most a part of Images images may bring: its mark, then a length and a block per
// image, within the ceiling for any part.
constexpr std::uint64_t PartDownloadLimit(const TDownloadLimits& Limits, std::int32_t Images) {
  const auto images = static_cast<std::uint64_t>(std::max<std::int32_t>(Images, 0));
  const std::uint64_t bound = 4 + images * (4 + Limits.ImageBlock);
  return std::min(Limits.Part, bound);
}

}  // namespace brevlin
