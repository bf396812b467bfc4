// Writing the files the launcher hands to the game client. A file is replaced whole or
// not at all: the new bytes go to a fresh name in the same folder and are renamed over
// the old file, so a failure (a running client holding its program, a read-only file,
// a full disk) leaves the old file intact and never half a program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace brevlin {

enum class TReplaceResult : std::uint8_t {
  rrWritten,
  rrUnchanged,  // it already held these bytes and was left untouched
  rrFailed,
};

// Executable: the file is made executable for its owner and others (Linux).
TReplaceResult ReplaceFileContents(const std::filesystem::path& Target, std::span<const std::uint8_t> Data,
                                   bool Executable = false);

}  // namespace brevlin
