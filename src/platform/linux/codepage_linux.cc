#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace brevlin::platform {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv. Without a replacement, an input sequence iconv rejects ends the
// conversion with nothing; with one, the sequence is skipped and the replacement written
// in its place, so a damaged text never ends the conversion.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::optional<std::string_view> replacement) {
  iconv_t raw = iconv_open(to, from);
  if (raw == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert between code pages");
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    size_t dst_left = out.size() - used;
    size_t rc = iconv(raw, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (!replacement) {
      return std::nullopt;
    } else {
      // EILSEQ or EINVAL (a cut multi-byte sequence at the end): replace one byte.
      // A UTF-8 source skips the whole sequence so that one character gives one "?".
      size_t skip = 1;
      if (std::string_view(from) == "UTF-8") {
        while (skip < src_left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
      src += skip;
      src_left -= skip;
      if (out.size() - used < replacement->size()) out.resize(out.size() * 2 + replacement->size());
      out.replace(used, replacement->size(), *replacement);
      used += replacement->size();
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) { return *Convert("CP936", "UTF-8", utf8, "?"); }

std::string AnsiToUtf8(std::string_view ansi) { return *Convert("UTF-8", "CP936", ansi, "\xEF\xBF\xBD"); }

std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8) {
  return Convert("CP936", "UTF-8", utf8, std::nullopt);
}

std::optional<std::string> AnsiToUtf8Exact(std::string_view ansi) {
  return Convert("UTF-8", "CP936", ansi, std::nullopt);
}

}  // namespace brevlin::platform
