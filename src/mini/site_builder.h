// Building an operator's resource site (site_format.h) from a folder of game resources:
// every image library cut into part files, every other file packed, the version package
// and the probe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mini/download_limits.h"

namespace brevlin {

inline constexpr std::int64_t kDefaultPartBytes = 512 * 1024;

struct TSiteOptions {
  std::filesystem::path Resources;
  std::filesystem::path Out;
  std::string Password;
  std::int32_t ImagesPerPart = 0;  // cut after this many images, or
  std::int64_t PartBytes = 0;      // after this many bytes of blocks (default when both 0)
  std::string TextKey;             // enciphers the password digest
  std::string RecordKey;           // reads enciphered DATA records
  TDownloadLimits Limits;          // what the launcher accepts: a part or file beyond is refused
  // Called as work proceeds: bytes done, bytes in all, what is being written.
  std::function<void(std::int64_t Done, std::int64_t Total, std::string_view What)> Progress;
};

struct TSiteSummary {
  std::int32_t Libraries = 0;
  std::int32_t Parts = 0;
  std::int32_t Files = 0;
  std::int64_t Bytes = 0;             // written
  std::vector<std::string> Warnings;  // e.g. libraries with images not delivered
};

// Reads and checks everything under Resources first; throws std::runtime_error with a
// one-line reason (and writes nothing) on bad input.
TSiteSummary BuildSite(const TSiteOptions& Options);

// The part boundaries of a library whose blocks have these sizes: the last image index
// of each part.
std::vector<std::int32_t> CutParts(const std::vector<std::int64_t>& BlockSizes, std::int32_t ImagesPerPart,
                                   std::int64_t PartBytes);

}  // namespace brevlin
