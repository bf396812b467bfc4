/*
 * Marker-based extraction helpers. TextBetween returns a view into the caller's page, valid only
 * as long as that page.
 */
#include "update/page_text.h"

namespace brevlin {

std::optional<std::string_view> TextBetween(std::string_view page, std::string_view before, std::string_view after,
                                            std::size_t from, std::size_t* next) {
  const std::size_t start = page.find(before, from);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t value = start + before.size();
  const std::size_t end = page.find(after, value);
  if (end == std::string_view::npos) return std::nullopt;
  // next is the start of `after`, so a caller can pass it as `from` to find the following pair.
  if (next != nullptr) *next = end;
  return page.substr(value, end - value);
}

std::string RemoveAll(std::string_view text, std::string_view what) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = text.find(what, at);
    // The piece before each match is copied, and at npos the whole remainder is copied. For
    // example, removing "x" from "axbx" copies "a", then "b", then an empty tail, giving "ab".
    out.append(text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
    if (found == std::string_view::npos) return out;
    at = found + what.size();
  }
}

}  // namespace brevlin
