// The operator's resource site, as brevlin-pack writes it and the launcher reads it
// (paths below the site's address, "/" between folders):
//   MiniVer.dat                        the version package (mini_res_file_info.h)
//   <folder>/<Base>/<Base>.<ext><n>    part n of the image library <folder>/<Base>.<ext>
//                                      (".wzl" with its ".wzx", ".data"): mark CCFFEEDD,
//                                      then for each image of the part a u32 length and
//                                      its block (wzl_merge.h merges it)
//   <name>.z                           every other file: a 36-byte prefix (u32 length of
//                                      the original, then its MD5 as 32 hex digits), then
//                                      the file as one zlib stream
//   Resource/Ping                      the probe the launcher times to pick a site (its
//                                      path is also one of the launcher's stored texts)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

inline constexpr const char* kMiniVerFileName = "MiniVer.dat";
inline constexpr const char* kSitePingPath = "Resource/Ping";

inline constexpr std::uint32_t kPartFileMark = 0xCCFFEEDD;

inline constexpr std::string_view kSiteFileSuffix = ".z";
inline constexpr std::size_t kSiteFileMd5Size = 32;
inline constexpr std::size_t kSiteFilePrefixSize = 4 + kSiteFileMd5Size;

// Where a part lies, from the library's name with the part number appended:
// "Data\Vorgue.wzl3" -> "Data/Vorgue/Vorgue.wzl3".
std::string SitePartPath(std::string_view PartName);

// A file as the site holds it: the prefix, then Content deflated. Md5 is the content's
// digest as 32 hex digits.
std::vector<std::uint8_t> PackSiteFile(std::span<const std::uint8_t> Content, std::string_view Md5);

// The content of a file as the site holds it, inflating to at most Limit bytes. Throws
// std::runtime_error on a body shorter than its prefix, ZlibError on a damaged stream or
// one that inflates beyond Limit. The prefix itself is skipped: the launcher checks no
// digest.
std::vector<std::uint8_t> UnpackSiteFile(std::span<const std::uint8_t> Body, std::size_t Limit);

}  // namespace brevlin
