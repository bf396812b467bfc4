// Comparison of names without regard to letter case (A-Z against a-z; other characters,
// Chinese ones included, compare exactly).
#pragma once

#include <algorithm>
#include <string_view>

namespace brevlin {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace brevlin
