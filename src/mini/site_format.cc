/*
 * Derives where a library part lies on the site, and converts ordinary files to and from the
 * site's prefixed zlib form. PackSiteFile writes what UnpackSiteFile reads back; the reader skips
 * the prefix rather than checking it.
 */
#include "mini/site_format.h"

#include <stdexcept>

#include "base/bytes.h"
#include "base/zlib_codec.h"
#include "imagelib/path_names.h"

namespace brevlin {

std::string SitePartPath(std::string_view PartName) {
  const std::string name = ExtractFileName(PartName);
  const std::string ext = ExtractFileExt(name);
  // The base is the file name with its extension (part number included) cut off, so the part's
  // folder and file share the library's base name.
  const std::string base = name.substr(0, name.size() - ext.size());
  return NormalizeSeparators(ExtractFilePath(PartName) + base + "/" + base + ext);
}

std::vector<std::uint8_t> PackSiteFile(std::span<const std::uint8_t> Content, std::string_view Md5) {
  if (Md5.size() != kSiteFileMd5Size) throw std::invalid_argument("a site file's digest is 32 hex digits");
  const std::vector<std::uint8_t> packed = ZlibCompress(Content);
  std::vector<std::uint8_t> body;
  // Reserves the exact final size: 4 length bytes, 32 digest bytes, then the deflated stream.
  body.reserve(kSiteFilePrefixSize + packed.size());
  AppendU32(body, static_cast<std::uint32_t>(Content.size()));
  // Byte by byte: GCC 12's -O3 misreads a range insert of the digest as an over-read.
  for (const char c : Md5) body.push_back(static_cast<std::uint8_t>(c));
  body.insert(body.end(), packed.begin(), packed.end());
  return body;
}

std::vector<std::uint8_t> UnpackSiteFile(std::span<const std::uint8_t> Body, std::size_t Limit) {
  if (Body.size() < kSiteFilePrefixSize) throw std::runtime_error("a file shorter than its prefix");
  // Only Limit bounds the output; the stored length and digest are never compared with what
  // inflates.
  return ZlibInflate(Body.subspan(kSiteFilePrefixSize), Limit);
}

}  // namespace brevlin
