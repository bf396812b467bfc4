#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/codepage.h"

namespace brevlin::platform {
namespace {

constexpr UINT kGbk = 936;

std::wstring Widen(UINT codepage, DWORD flags, std::string_view in) {
  if (in.empty()) return {};
  int n = ::MultiByteToWideChar(codepage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codepage, flags, in.data(), static_cast<int>(in.size()), out.data(), n);
  return out;
}

std::string Narrow(UINT codepage, DWORD flags, std::wstring_view in, const char* default_char) {
  if (in.empty()) return {};
  int n =
      ::WideCharToMultiByte(codepage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, default_char, nullptr);
  if (n <= 0) throw std::runtime_error("cannot convert between code pages");
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(codepage, flags, in.data(), static_cast<int>(in.size()), out.data(), n, default_char, nullptr);
  return out;
}

// Code page 936 text with damaged sequences: converts character by character, so each
// byte that does not start a valid character becomes one U+FFFD and the rest survives.
std::wstring WidenGbkLeniently(std::string_view in) {
  std::wstring out;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t len = ::IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(in[i])) && i + 1 < in.size() ? 2 : 1;
    std::wstring unit = Widen(kGbk, MB_ERR_INVALID_CHARS, in.substr(i, len));
    if (unit.empty()) {
      out += L'\xFFFD';
      ++i;
    } else {
      out += unit;
      i += len;
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  // Invalid UTF-8 widens to U+FFFD, which code page 936 lacks: it ends up as "?" too.
  // No best-fit mapping: a character outside the code page is "?", never a look-alike.
  return Narrow(kGbk, WC_NO_BEST_FIT_CHARS, Widen(CP_UTF8, 0, utf8), "?");
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::wstring wide = Widen(kGbk, MB_ERR_INVALID_CHARS, ansi);
  if (wide.empty() && !ansi.empty()) wide = WidenGbkLeniently(ansi);
  return Narrow(CP_UTF8, 0, wide, nullptr);
}

std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  std::wstring wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  if (wide.empty()) return std::nullopt;
  BOOL used_default = FALSE;
  int n = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

std::optional<std::string> AnsiToUtf8Exact(std::string_view ansi) {
  if (ansi.empty()) return std::string();
  std::wstring wide = Widen(kGbk, MB_ERR_INVALID_CHARS, ansi);
  if (wide.empty()) return std::nullopt;
  return Narrow(CP_UTF8, 0, wide, nullptr);
}

}  // namespace brevlin::platform
