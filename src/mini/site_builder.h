// Building an operator's resource site from a folder of game resources:
//   <folder>/<Base>/<Base>.<ext><part>   every part of every image library (".wzl" with
//                                        its ".wzx", ".data"): mark CCFFEEDD, then for each
//                                        image of the part a u32 length and its block
//   <name>.z                             every other file: a 36-byte prefix (u32 length of
//                                        the original, then its MD5 as 32 hex digits),
//                                        then the file as one zlib stream
//   MiniVer.dat                          the version package
//   Resource/Ping                        the probe the launcher times to pick a site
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
inline constexpr std::size_t kSiteFilePrefixSize = 36;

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
