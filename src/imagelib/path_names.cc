/*
 * Splits and rebuilds relative library names whose folders are separated by "/" or "\". The
 * extension, folder and last-segment helpers search for the last separator of either kind, so
 * mixed names work without normalizing first. SafeRelativePath checks a name segment by segment
 * before building a path through PathFromUtf8.
 */
#include "imagelib/path_names.h"

#include <algorithm>

namespace brevlin {

std::string NormalizeSeparators(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

namespace {
std::size_t LastSeparator(std::string_view name) { return name.find_last_of("/\\"); }

// A dot counts only when it lies after the last separator; otherwise the end of the name is
// returned, so "data.v2\Hum" has no extension and ChangeFileExt appends to it.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t sep = LastSeparator(name);
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return name.size();
  return dot;
}
}  // namespace

std::string ExtractFileExt(std::string_view name) { return std::string(name.substr(ExtensionStart(name))); }

// For example ("Hum.wil", ".wix") keeps "Hum" and gives "Hum.wix"; an empty ext strips the
// extension.
std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  return std::string(name.substr(0, ExtensionStart(name))) + std::string(ext);
}

std::string ExtractFilePath(std::string_view name) {
  const std::size_t sep = LastSeparator(name);
  return sep == std::string_view::npos ? std::string() : std::string(name.substr(0, sep + 1));
}

std::string ExtractFileName(std::string_view name) {
  const std::size_t sep = LastSeparator(name);
  return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

// The bytes are taken as char8_t unchanged, so the path is built from UTF-8 whatever the
// platform's narrow encoding is.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string u8 = path.generic_u8string();
  return std::string(u8.begin(), u8.end());
}

std::optional<std::filesystem::path> SafeRelativePath(std::string_view name) {
  if (name.empty() || name.find(':') != std::string_view::npos) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  std::filesystem::path out;
  std::size_t start = 0;
  // Using <= lets the loop visit the segment after the last separator, even an empty one: "a/"
  // yields an empty final segment and is refused, while "a" ends when start passes size().
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    // Doubled separators such as "a//b" produce an empty segment here and are refused too.
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    out /= PathFromUtf8(segment);
    start = end + 1;
  }
  return out;
}

}  // namespace brevlin
