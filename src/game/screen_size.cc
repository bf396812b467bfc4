/*
 * Converts client sizes between text and width-height pairs, with the separator chosen by the
 * caller.
 */
#include "game/screen_size.h"

#include <charconv>

namespace brevlin {
namespace {

std::optional<int> PositiveNumber(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Rejects empty, partly numeric, out-of-range, zero and negative text: "-5" parses but then
  // fails value <= 0.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::pair<int, int>> ParseScreenSize(std::string_view Text, char Separator) {
  std::size_t first = Text.find(Separator);
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = Text.substr(first + 1);
  std::optional<int> width = PositiveNumber(Text.substr(0, first));
  // The height stops at a second separator, so "1280*800*32" gives 1280 and 800, while "1280*"
  // gives nothing.
  std::optional<int> height = PositiveNumber(rest.substr(0, rest.find(Separator)));
  if (!width || !height) return std::nullopt;
  return std::pair(*width, *height);
}

std::string ScreenSizeText(int Width, int Height) { return std::to_string(Width) + "x" + std::to_string(Height); }

void FPLOnChange(TGameSettings& Settings, std::string_view Text) {
  if (auto size = ParseScreenSize(Text, '*')) std::tie(Settings.ScreenWidth, Settings.ScreenHeight) = *size;
}

}  // namespace brevlin
