// Where an assembled launcher's embedded-file block lies, from its trailer's skin values.
#include "app/launcher_embedded_files.h"

#include <gtest/gtest.h>

namespace brevlin {
namespace {

TEST(EmbeddedBlockOf, LiesBetweenSkinAndTrailer) {
  struct Case {
    std::int32_t skin_offset, skin_size;
    std::uint64_t file_size;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> block;
  };
  const Case cases[] = {
      {1000, 200, 1200 + 50 + 1408, std::pair<std::uint64_t, std::uint64_t>{1200, 1250}},
      {1000, 0, 1000 + 1 + 1408, std::pair<std::uint64_t, std::uint64_t>{1000, 1001}},  // no skin
      {1000, 200, 1200 + 1408, std::nullopt},                                           // the skin ends at the trailer
      {1000, 200, 1100 + 1408, std::nullopt},  // the skin runs into the trailer
      {0, 0, 5000, std::nullopt},              // skin values never set: not the program's own bytes
      {-1, 10, 5000, std::nullopt},
      {10, -1, 5000, std::nullopt},
      {0, 0, 1407, std::nullopt},  // shorter than a trailer
  };
  for (const Case& c : cases) {
    TEmbeddedConfig config;
    config.SkinOffset = c.skin_offset;
    config.SkinSize = c.skin_size;
    const std::optional<EmbeddedBlockRange> got = EmbeddedBlockOf(config, c.file_size);
    ASSERT_EQ(got.has_value(), c.block.has_value()) << c.skin_offset << " " << c.skin_size << " " << c.file_size;
    if (got) {
      EXPECT_EQ(std::pair(got->Begin, got->End), *c.block);
    }
  }
}

}  // namespace
}  // namespace brevlin
