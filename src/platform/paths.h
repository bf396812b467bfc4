// Where the running program lives and where it may put temporary files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace brevlin::platform {

// The user's temporary folder ($TMPDIR, else /tmp/ on Linux; GetTempPath on Windows).
std::filesystem::path TempFolder();

// Creates a new empty file with a unique name in the temporary folder and returns its
// path; the name starts with `prefix`. Throws std::system_error on failure.
std::filesystem::path UniqueTempFile(std::string_view prefix);

// Full path of the running executable (/proc/self/exe; the module file on Windows).
std::filesystem::path ExecutablePath();

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// A number that tells running instances apart, used in log file names: the process id
// on Linux, the application window handle on Windows.
std::uint64_t InstanceNumber();

}  // namespace brevlin::platform

namespace brevlin::platform {

// Like UniqueTempFile, with `suffix` after the unique part ("tmpAb12Cd.dat"). The file
// is created exclusively, so no other process can have placed a file or link there.
std::filesystem::path UniqueTempFile(std::string_view prefix, std::string_view suffix);

}  // namespace brevlin::platform
