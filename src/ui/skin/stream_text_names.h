// The words of the text form that the printer and the parser share.
#pragma once

#include <optional>
#include <string_view>

#include "base/text.h"
#include "ui/skin/component_tree.h"

namespace brevlin::skin {

// The value type a cast names (`Int16(...)`, `WideString(...)`), or nothing.
std::optional<ValueType> CastType(std::string_view word);
std::string_view CastName(ValueType type);

// A name the text may write bare: a letter or '_', then letters, digits and '_', in parts
// joined by dots.
bool IsWord(std::string_view s);

// Words that mean a value or a structure where a value or a name is expected.
inline bool IsValueKeyword(std::string_view w) {
  return SameText(w, "True") || SameText(w, "False") || SameText(w, "nil");
}
inline bool IsObjectKeyword(std::string_view w) {
  return SameText(w, "object") || SameText(w, "inherited") || SameText(w, "inline");
}

// Whether every byte is ASCII.
inline bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace brevlin::skin
