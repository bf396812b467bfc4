// Trimming and letter case for the program's 8-bit texts (UTF-8 inside, code page 936 on
// the wire). Nothing here consults the C locale: only the ASCII letters A-Z and a-z change
// case, and every other byte, each byte of a multi-byte character included, stays as it is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace brevlin {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Names compared without regard to letter case (A-Z against a-z; other characters,
// Chinese ones included, compare exactly).
constexpr bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
constexpr bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
constexpr bool EndsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// Which bytes count as blanks at the ends of a text depends on where it comes from, so
// every caller names its set.
inline constexpr std::string_view kSpaceTab = " \t";               // a style or colour value
inline constexpr std::string_view kSpaceTabCr = " \t\r";           // a line that may end in CR LF
inline constexpr std::string_view kSpaceTabCrLf = " \t\r\n";       // XML white space, pasted text
inline constexpr std::string_view kCLocaleSpaces = " \t\n\v\f\r";  // isspace in the "C" locale

// The text without the bytes of Blanks at either end.
constexpr std::string_view Trim(std::string_view s, std::string_view Blanks) {
  const std::size_t first = s.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// The text without spaces and control characters (bytes 0 to 32) at either end; other
// blanks, such as the ideographic space, stay.
constexpr std::string_view TrimControls(std::string_view s) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

constexpr bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The text for a message, each control byte shown as \xNN, so that a name from outside
// neither cuts the message short (a zero byte) nor breaks a log line.
inline std::string ShowControls(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    if (IsControlByte(c)) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace brevlin
