// Fuzz target of the skin's text form. Beyond not crashing, a text that parses must print
// as a text that parses to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/skin/stream_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brevlin::skin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Object root;
  try {
    root = ParseComponentText(text);
  } catch (const TextFormError&) {
    return 0;
  }
  if (!(ParseComponentText(PrintComponentText(root)) == root)) std::abort();
  return 0;
}
