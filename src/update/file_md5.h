// The MD5 digest of a whole file, read in blocks (update files can be large).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brevlin {

// 32 upper-case hexadecimal digits. Throws std::system_error when the file cannot be read.
std::string FileMd5Hex(const std::filesystem::path& file);

// An expected digest text against a computed one, ignoring letter case: operators publish
// digests in either case.
bool SameMd5(std::string_view expected, std::string_view actual);

}  // namespace brevlin
