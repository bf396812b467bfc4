#include "app/launcher_embedded_files.h"

#include <fstream>
#include <stdexcept>

namespace brevlin {

std::optional<EmbeddedBlockRange> EmbeddedBlockOf(const TEmbeddedConfig& config, std::uint64_t file_size) {
  if (config.SkinOffset < 0 || config.SkinSize < 0 || file_size < kTrailerSize) return std::nullopt;
  const std::uint64_t begin =
      static_cast<std::uint64_t>(config.SkinOffset) + static_cast<std::uint64_t>(config.SkinSize);
  const std::uint64_t end = file_size - kTrailerSize;
  // Nothing starts at 0, where the program itself lies: a trailer written without skin
  // values (all 0) would otherwise have the launcher read its own code as records.
  if (begin == 0 || begin >= end) return std::nullopt;
  return EmbeddedBlockRange{begin, end};
}

std::vector<EmbeddedFileResult> ExtractEmbeddedFilesOf(const std::filesystem::path& launcher,
                                                       const TEmbeddedConfig& config,
                                                       const EmbeddedExtractContext& context) {
  std::ifstream in(launcher, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + launcher.string());
  const std::optional<EmbeddedBlockRange> block = EmbeddedBlockOf(config, std::filesystem::file_size(launcher));
  if (!block) return {};
  in.seekg(static_cast<std::streamoff>(block->Begin));
  return ExtractEmbeddedFiles(in, block->End, context);
}

}  // namespace brevlin
