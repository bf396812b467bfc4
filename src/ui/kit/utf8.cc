/*
 * Decodes and encodes UTF-8 one code point at a time. Malformed, overlong, surrogate and
 * out-of-range input decodes to U+FFFD while the index still moves forward, so every loop over a
 * byte string ends. The conversion and counting helpers are loops over these two primitives.
 */
#include "ui/kit/utf8.h"

namespace brevlin::kit {

char32_t NextCodepoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int len = 0;
  char32_t cp = 0;
  // ASCII is one byte and needs no further checks.
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    // A stray continuation byte, or a lead byte from 0xF8 up, is one bad character of a single
    // byte.
    ++i;
    return kReplacementChar;
  }
  // A broken sequence counts as one bad character covering its lead byte and the
  // continuation bytes that follow it (the "maximal subpart" rule of the web).
  for (int k = 1; k < len; ++k) {
    // Stops at the end of the string or at the first byte that is not a continuation, and consumes
    // only the bytes before it, so the next call starts there: E2 82 41 yields U+FFFD, then 'A'.
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      i += k;
      return kReplacementChar;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // kMin is indexed by sequence length and rejects overlong forms: C0 80 decodes to 0, below the
  // 0x80 minimum for two bytes.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  i += len;
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above 0x10FFFF are written as U+FFFD, so the output is always
  // well-formed UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string Utf8ToU32(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += NextCodepoint(s, i);
  return out;
}

std::string U32ToUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  // Counts code points, counting each U+FFFD produced for bad bytes as one.
  for (std::size_t i = 0; i < s.size(); ++n) NextCodepoint(s, i);
  return n;
}

bool IsWideBreakable(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x2FFFF);  // extension planes
}

}  // namespace brevlin::kit
