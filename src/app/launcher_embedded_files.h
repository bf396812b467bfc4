// The embedded-file block of an assembled launcher: where it lies, and its unpacking.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/embedded_config.h"
#include "update/embedded_files.h"

namespace brevlin {

struct EmbeddedBlockRange {
  std::uint64_t Begin = 0;  // SkinOffset + SkinSize
  std::uint64_t End = 0;    // the trailer's position
};

// The block between the skin's end and the trailer of a file of `file_size` bytes;
// nothing when that range is empty, starts at 0 (skin values never set) or the skin
// values point outside the file.
std::optional<EmbeddedBlockRange> EmbeddedBlockOf(const TEmbeddedConfig& config, std::uint64_t file_size);

// Opens `launcher` and unpacks its block (see ExtractEmbeddedFiles). Throws
// std::runtime_error when the file cannot be opened; the start-up chain logs that.
std::vector<EmbeddedFileResult> ExtractEmbeddedFilesOf(const std::filesystem::path& launcher,
                                                       const TEmbeddedConfig& config,
                                                       const EmbeddedExtractContext& context);

}  // namespace brevlin
