/*
 * Turns a --want option into index ranges and then into a fetch plan. ParseWantRanges splits the
 * text and validates every index. PlanWants clips each range to the library's image count in the
 * package, expands only the part that exists into single wants, and counts and reports the rest as
 * absent.
 */
#include "want_ranges.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace brevlin::sim {
namespace {

std::int32_t ParseIndex(std::string_view Text, const std::string& Want) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  // The whole text must be a non-negative decimal that fits int32, so "12x", "", "-3" and
  // out-of-range values all throw.
  if (ec != std::errc() || end != Text.data() + Text.size() || value < 0) {
    throw std::invalid_argument("--want \"" + Want + "\": bad image index \"" + std::string(Text) + "\"");
  }
  return value;
}

std::string RangeText(std::int64_t First, std::int64_t Last) {
  // Prints "7" for a single index and "100-120" for a span.
  return First == Last ? std::to_string(First) : std::to_string(First) + "-" + std::to_string(Last);
}

}  // namespace

std::vector<TWantRange> ParseWantRanges(const std::string& Text) {
  // Splitting at the last colon keeps colons inside the library name, so "a:b:1-3" gives library
  // "a:b".
  const auto colon = Text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == Text.size()) {
    throw std::invalid_argument("--want \"" + Text + "\": expected LIB:IMAGES");
  }
  const std::string library = Text.substr(0, colon);
  const std::string_view images = std::string_view(Text).substr(colon + 1);
  std::vector<TWantRange> ranges;
  std::size_t start = 0;
  // The <= lets the item after the last comma be parsed. A trailing or doubled comma yields an
  // empty item, which ParseIndex rejects.
  while (start <= images.size()) {
    const std::size_t comma = std::min(images.find(',', start), images.size());
    const std::string_view item = images.substr(start, comma - start);
    // Only the first dash splits, and an item without a dash is a single index.
    const auto dash = item.find('-');
    const std::int32_t first = ParseIndex(item.substr(0, dash), Text);
    const std::int32_t last = dash == std::string_view::npos ? first : ParseIndex(item.substr(dash + 1), Text);
    if (last < first) {
      throw std::invalid_argument("--want \"" + Text + "\": image range \"" + std::string(item) + "\" runs backwards");
    }
    ranges.push_back({library, first, last});
    start = comma + 1;
  }
  return ranges;
}

TWantPlan PlanWants(const std::vector<TWantRange>& Ranges, const TMiniResFilePackage& Package) {
  TWantPlan plan;
  for (const TWantRange& r : Ranges) {
    TImageFilePartInfo* info = nullptr;
    const std::int32_t count = Package.TryGetImagePartInfo(TResName(r.Library), info) ? info->ImageCount() : 0;
    // For range 90-120 against 100 images this asks for 90 to 99; a library missing from the
    // package has count 0 and asks for nothing.
    for (std::int32_t i = r.First; i <= std::min(r.Last, count - 1); ++i) plan.Wants.push_back({r.Library, i});
    if (r.Last < count) continue;
    // Continuing the example: 100-120 are absent, which adds 21 to Absent.
    const std::int32_t firstAbsent = std::max(r.First, count);
    plan.Absent += std::int64_t{r.Last} - firstAbsent + 1;
    nlohmann::json line = {{"event", "absent"}, {"library", r.Library}, {"images", RangeText(firstAbsent, r.Last)}};
    // info stays null when the package lookup failed, which gives the second reason.
    line["reason"] = info ? "the library has " + std::to_string(count) + " images" : "not in the version package";
    plan.Report.push_back(std::move(line));
  }
  return plan;
}

}  // namespace brevlin::sim
