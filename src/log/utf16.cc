#include "log/utf16.h"

namespace brevlin {

std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out) {
  constexpr char16_t kReplacement = 0xFFFD;
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < size) {
    const unsigned lead = in[i++];
    if (lead < 0x80) {
      out[written++] = static_cast<char16_t>(lead);
      continue;
    }
    // Length of the sequence and the allowed range of its second byte; the narrowed
    // ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates and values
    // beyond U+10FFFF.
    int trailing;
    char32_t code;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out[written++] = kReplacement;
      continue;
    }
    int taken = 0;
    while (taken < trailing && i < size && in[i] >= low && in[i] <= high) {
      code = (code << 6) | (in[i++] & 0x3F);
      ++taken;
      low = 0x80;
      high = 0xBF;
    }
    if (taken < trailing) {
      out[written++] = kReplacement;  // the byte that broke the sequence starts afresh
    } else if (code >= 0x10000) {
      code -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(code);
    }
  }
  return written;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string text(Utf16Capacity(utf8.size()), u'\0');
  text.resize(Utf8ToUtf16(utf8, text.data()));
  return text;
}

}  // namespace brevlin
