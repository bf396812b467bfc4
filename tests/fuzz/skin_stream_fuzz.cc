// Fuzz target of the skin's component-stream reader. Beyond not crashing, every stream that
// reads completely must write back to the same bytes, and its text form must parse back to
// the same tree.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/skin/stream_reader.h"
#include "ui/skin/stream_text.h"
#include "ui/skin/stream_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brevlin::skin;
  const std::span<const std::uint8_t> input(data, size);
  const StreamLimits limits{.max_depth = 32, .max_nodes = 20'000, .max_value_bytes = 1 << 20};
  const PartialRead read = ReadComponentStreamPartial(input, limits);
  if (!read.complete) return 0;
  const brevlin::Bytes written = WriteComponentStream(read.root);
  if (!std::equal(written.begin(), written.end(), input.begin(), input.end())) std::abort();
  if (!(ParseComponentText(PrintComponentText(read.root)) == read.root)) std::abort();
  return 0;
}
