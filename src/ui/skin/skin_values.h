// Reading the typed values of a skin as what the kit wants: colours in the platform's
// notation (0x00BBGGRR, named colours, system colours), booleans, texts, font changes.
// Each gives nothing when the value has another type, so the caller can skip it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/color.h"
#include "ui/kit/font.h"
#include "ui/skin/component_tree.h"

namespace brevlin {

// An integer colour: 0x00BBGGRR, or a system colour 0xFF0000nn; clNone is transparent.
std::optional<kit::Color> ColorFromInteger(std::int64_t value);
// A colour given as an integer or as a name such as clRed or clBtnFace.
std::optional<kit::Color> SkinColor(const skin::Value& v);
std::optional<bool> SkinBool(const skin::Value& v);
std::optional<int> SkinInt(const skin::Value& v);
std::optional<std::string> SkinText(const skin::Value& v);
// An identifier, e.g. the alClient of Align.
std::optional<std::string> SkinIdent(const skin::Value& v);

// Applies one of Name, Height, Size, Color, Style, Charset (the part after "Font.") to
// a font; false when the part is unknown or the value does not fit.
bool ApplyFontPart(kit::Font& font, std::string_view part, const skin::Value& v);

}  // namespace brevlin
