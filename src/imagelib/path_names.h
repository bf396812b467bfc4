// Library and file names as the game clients and the version package give them
// (relative, "\" or "/" between folders, UTF-8 inside the program) and the safe way
// to turn such a name into a path below a base folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brevlin {

// Every "\" becomes "/".
std::string NormalizeSeparators(std::string_view s);
// The extension of the last name segment, with its dot ("" when it has none).
std::string ExtractFileExt(std::string_view name);
// The name with the extension of its last segment replaced (or added).
std::string ChangeFileExt(std::string_view name, std::string_view ext);
// The folder part of a name including its last separator ("" when there is none).
std::string ExtractFilePath(std::string_view name);
// The last segment of a name.
std::string ExtractFileName(std::string_view name);

// A path from UTF-8 text on every platform.
std::filesystem::path PathFromUtf8(std::string_view utf8);
// UTF-8 text of a path, with "/" between the segments.
std::string PathToUtf8(const std::filesystem::path& path);

// The relative path that a name stands for, or nothing when the name is empty,
// absolute, carries a drive letter (any ":"), or has an empty or ".." segment: such
// names would reach outside the folder they are meant for.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view name);

}  // namespace brevlin
