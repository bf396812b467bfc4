#include "ui/skin/skin_values.h"

#include <array>
#include <cstdlib>

namespace brevlin {
namespace {

using kit::Color;

// The system colours a skin may name through 0xFF0000nn, as a default Windows theme
// shows them.
std::optional<Color> SystemColor(unsigned index) {
  switch (index) {
    case 5:   // window
    case 14:  // highlight text
      return Color::Rgb(255, 255, 255);
    case 8:   // window text
    case 18:  // button text
    case 7:   // menu text
      return Color::Rgb(0, 0, 0);
    case 15:  // button face
    case 4:   // menu
      return Color::Rgb(240, 240, 240);
    case 13:  // highlight
      return Color::Rgb(0, 120, 215);
    case 16:  // button shadow
      return Color::Rgb(160, 160, 160);
    case 17:  // gray text
      return Color::Rgb(109, 109, 109);
    case 20:  // button highlight
      return Color::Rgb(255, 255, 255);
    case 1:  // background
      return Color::Rgb(0, 0, 0);
    default:
      return std::nullopt;
  }
}

struct NamedColor {
  std::string_view name;
  std::int64_t value;
};

constexpr std::array<NamedColor, 28> kNamedColors = {{
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},
    {"clGreen", 0x008000},        {"clOlive", 0x008080},
    {"clNavy", 0x800000},         {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},       {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},         {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},         {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},   {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},       {"clDefault", 0x20000000},
    {"clBtnFace", 0xFF00000F},    {"clWindow", 0xFF000005},
    {"clWindowText", 0xFF000008}, {"clBtnText", 0xFF000012},
    {"clHighlight", 0xFF00000D},  {"clHighlightText", 0xFF00000E},
}};

}  // namespace

std::optional<Color> ColorFromInteger(std::int64_t value) {
  // Stored colours are 32-bit; a system colour reads back as a negative int32.
  const auto bits = static_cast<std::uint32_t>(value);
  if (value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  if (bits == 0x1FFFFFFF) return Color::Transparent();  // clNone
  if (bits == 0x20000000) return std::nullopt;          // clDefault: keep what the control has
  if ((bits & 0xFF000000u) == 0xFF000000u) return SystemColor(bits & 0xFFu);
  if ((bits & 0xFF000000u) != 0) return std::nullopt;
  return Color::FromBgr(bits);
}

std::optional<Color> SkinColor(const skin::Value& v) {
  if (auto i = v.AsInteger()) return ColorFromInteger(*i);
  if (v.type != skin::ValueType::Identifier) return std::nullopt;
  for (const auto& c : kNamedColors) {
    if (c.name == v.text) return ColorFromInteger(c.value);
  }
  return std::nullopt;
}

std::optional<bool> SkinBool(const skin::Value& v) {
  if (!v.IsBool()) return std::nullopt;
  return v.type == skin::ValueType::True;
}

std::optional<int> SkinInt(const skin::Value& v) {
  auto i = v.AsInteger();
  if (!i || *i < INT32_MIN || *i > INT32_MAX) return std::nullopt;
  return static_cast<int>(*i);
}

std::optional<std::string> SkinText(const skin::Value& v) {
  if (!v.IsString()) return std::nullopt;
  return v.TextAsUtf8();
}

std::optional<std::string> SkinIdent(const skin::Value& v) {
  if (v.type != skin::ValueType::Identifier) return std::nullopt;
  return v.text;
}

bool ApplyFontPart(kit::Font& font, std::string_view part, const skin::Value& v) {
  if (part == "Name") {
    auto name = SkinText(v);
    if (!name) return false;
    font.name = *name;
    return true;
  }
  if (part == "Height") {
    // A negative height is the em size in pixels; a positive one includes the leading,
    // which the kit does not model, so it counts the same.
    auto h = SkinInt(v);
    if (!h || *h == 0 || std::abs(*h) > 500) return false;
    font.size = std::abs(*h);
    return true;
  }
  if (part == "Size") {
    // Points at 96 pixels per inch.
    auto pt = SkinInt(v);
    if (!pt || *pt == 0 || std::abs(*pt) > 400) return false;
    font.size = (std::abs(*pt) * 96 + 36) / 72;
    return true;
  }
  if (part == "Color") {
    auto c = SkinColor(v);
    if (!c) return false;
    font.color = *c;
    return true;
  }
  if (part == "Style") {
    if (v.type != skin::ValueType::Set) return false;
    font.bold = false;
    font.underline = false;
    for (const auto& s : v.set) {
      if (s == "fsBold") font.bold = true;
      if (s == "fsUnderline") font.underline = true;
    }
    return true;
  }
  // The character set only chose a code page for the platform's font; texts are Unicode here.
  return part == "Charset" && v.IsInteger();
}

}  // namespace brevlin
