// Names from outside (an update list, an archive member, an embedded-file record, a
// server's file name) that become paths below a folder the launcher owns. A name is
// taken only when it cannot leave that folder: no absolute path, no drive letter, no
// UNC name, no ".." segment, no control character. Both separators are accepted; the
// result uses the running system's.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevlin {

// Paths and the program's UTF-8 texts on every system (Windows would otherwise take the
// ANSI code page); the text keeps the path's own separators.
std::filesystem::path PathOfUtf8(std::string_view text);
std::string Utf8OfPath(const std::filesystem::path& path);

class UnsafePathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why `name` (UTF-8) cannot be used below a folder, in a few words ("absolute path",
// "\"..\" segment", ...); nothing when it can. Empty names and names of nothing but
// separators and "." segments are refused, since they name the folder itself.
std::optional<std::string> RelativePathFault(std::string_view name);

// The checked name as a relative path with the system's separators, empty and "."
// segments dropped ("a\\./b//c" gives "a/b/c" on Linux). Throws UnsafePathError with
// the name and the fault.
std::filesystem::path CheckedRelativePath(std::string_view name);

// A folder name as update lists and embedded records give it, joined to a base that ends
// with a separator: leading separators are dropped ("\\Data\\" is Data below the base),
// and what names the base itself ("", "\\", "./") gives an empty path; the rest is
// CheckedRelativePath(name).
std::filesystem::path CheckedRelativeFolder(std::string_view name);

// base / CheckedRelativePath(name). Purely lexical: see LinkOnTheWay for links that already
// sit inside `base`.
std::filesystem::path JoinBelow(const std::filesystem::path& base, std::string_view name);

// True when a folder or file on the way from `base` to base / `relative` exists as a
// symbolic link. A writer that must not leave `base` refuses
// such a target: an archive could plant "a" -> "/etc" and then write "a/passwd".
bool LinkOnTheWay(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace brevlin
