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
// The same with `suffix` after the unique part ("tmpAb12Cd.dat"). The file is created
// exclusively, so nothing another process placed there beforehand can receive data.
std::filesystem::path UniqueTempFile(std::string_view prefix, std::string_view suffix);
// The same in `folder`: a file written there under this name and then renamed over its
// final name replaces that name in one step (also a link another user placed there).
std::filesystem::path UniqueFileIn(const std::filesystem::path& folder, std::string_view prefix,
                                   std::string_view suffix);

// Full path of the running executable (/proc/self/exe; the module file on Windows).
std::filesystem::path ExecutablePath();

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// A number that tells running instances apart, used in log file names: the process id
// on Linux; on Windows the application window handle once a window host has registered
// one with SetInstanceWindow, the process id before that.
std::uint64_t InstanceNumber();

// Registers the application window (its native handle as a number; 0 withdraws it) for
// InstanceNumber. Window hosts call it when they create and destroy the main window.
// Linux names instances by process id, so there it has no effect. Thread-safe.
void SetInstanceWindow(std::uintptr_t window);

}  // namespace brevlin::platform
