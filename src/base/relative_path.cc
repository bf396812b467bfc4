#include "base/relative_path.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/text.h"

namespace brevlin {
namespace {

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows drops trailing dots and spaces from a segment, so "..." or ". ." could reach
// the file system as "..": a segment of only dots and spaces is refused unless it is ".".
bool DotsAndSpacesOnly(std::string_view segment) { return segment.find_first_not_of(". ") == std::string_view::npos; }

std::vector<std::string_view> Segments(std::string_view name) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      const std::string_view segment = name.substr(start, i - start);
      if (!segment.empty() && segment != ".") out.push_back(segment);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::filesystem::path PathOfUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> RelativePathFault(std::string_view name) {
  if (name.empty()) return "empty name";
  if (std::any_of(name.begin(), name.end(), IsControlByte)) return "control character";
  // Covers "/x", "\x" and the UNC and device forms "\\server\share", "\\?\C:\x".
  if (IsSeparator(name.front())) return "absolute path";
  // "C:x" is relative to drive C's current folder on Windows: still outside ours.
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return "drive letter";
  const std::vector<std::string_view> segments = Segments(name);
  if (segments.empty()) return "names no file";
  for (const std::string_view segment : segments) {
    if (segment == "..") return "\"..\" segment";
    if (DotsAndSpacesOnly(segment)) return "segment of dots and spaces";
  }
  return std::nullopt;
}

std::filesystem::path CheckedRelativePath(std::string_view name) {
  if (const auto fault = RelativePathFault(name)) {
    throw UnsafePathError("unsafe name \"" + ShowControls(name) + "\": " + *fault);
  }
  std::filesystem::path out;
  for (const std::string_view segment : Segments(name)) {
    out /= PathOfUtf8(segment);
  }
  return out;
}

std::filesystem::path CheckedRelativeFolder(std::string_view name) {
  // The base ends with a separator and doubled separators collapse, so a leading one
  // ("\\Data") still means below the base.
  while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  if (Segments(name).empty()) return {};  // "", "\\", "./": the base folder itself
  return CheckedRelativePath(name);
}

std::filesystem::path JoinBelow(const std::filesystem::path& base, std::string_view name) {
  return base / CheckedRelativePath(name);
}

bool LinkOnTheWay(const std::filesystem::path& base, const std::filesystem::path& relative) {
  std::filesystem::path current = base;
  for (const std::filesystem::path& part : relative) {
    current /= part;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(current, error);
    if (error || !std::filesystem::exists(status)) return false;  // nothing further exists
    if (std::filesystem::is_symlink(status)) return true;
  }
  return false;
}

}  // namespace brevlin
