/*
 * Maps the cast words of the text form to value types and back, and tests whether a string is a
 * dotted word such as a property name. CastType compares through SameText, and CastName gives an
 * empty view for a type that has no cast.
 */
#include "ui/skin/stream_text_names.h"

#include <array>
#include <utility>

namespace brevlin::skin {

namespace {

// One table serves both lookups; Identifier is spelled Ident. List, Set, Binary, the booleans, Nil
// and Collection have no entry.
constexpr std::array<std::pair<std::string_view, ValueType>, 14> kCasts{{
    {"Int8", ValueType::Int8},
    {"Int16", ValueType::Int16},
    {"Int32", ValueType::Int32},
    {"Int64", ValueType::Int64},
    {"Single", ValueType::Single},
    {"Double", ValueType::Double},
    {"Date", ValueType::Date},
    {"Extended", ValueType::Extended},
    {"Currency", ValueType::Currency},
    {"String", ValueType::String},
    {"LongString", ValueType::LongString},
    {"WideString", ValueType::WideString},
    {"Utf8String", ValueType::Utf8String},
    {"Ident", ValueType::Identifier},
}};

// Only ASCII letters and the underscore count as letters.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ValueType> CastType(std::string_view word) {
  for (const auto& [name, type] : kCasts)
    if (SameText(name, word)) return type;
  return std::nullopt;
}

std::string_view CastName(ValueType type) {
  for (const auto& [name, t] : kCasts)
    if (t == type) return name;
  return {};
}

// Each dot-separated part must start with a letter and go on with letters or digits. An empty
// string, a leading or trailing dot, or ".." gives false; for example, "Font." ends with start
// still true and fails.
bool IsWord(std::string_view s) {
  bool start = true;
  for (char c : s) {
    if (start) {
      if (!IsLetter(c)) return false;
      start = false;
    } else if (c == '.') {
      start = true;
    } else if (!IsLetter(c) && !IsDigit(c)) {
      return false;
    }
  }
  return !s.empty() && !start;
}

}  // namespace brevlin::skin
