/*
 * Tells whether a text contains a dotted IPv4 address, using a PCRE2 pattern compiled once and
 * matched unanchored.
 */
#include "gate/ip_address.h"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace brevlin {
namespace {

constexpr char kDottedQuad[] =
    R"(((?:(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))\.){3}(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))))";

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code* DottedQuad() {
  // Compiled on first use; a static local, so later calls reuse it and it is freed at program
  // exit.
  static const std::unique_ptr<pcre2_code, CodeFree> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* c =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kDottedQuad), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    // Compile failure throws, so callers never see a null code.
    if (c == nullptr) throw std::logic_error("the dotted-quad expression does not compile");
    return std::unique_ptr<pcre2_code, CodeFree>(c);
  }();
  return code.get();
}

}  // namespace

bool IsIPAddress(std::string_view Text) {
  const pcre2_code* code = DottedQuad();
  std::unique_ptr<pcre2_match_data, MatchDataFree> match(pcre2_match_data_create_from_pattern(code, nullptr));
  // Without match data no match can run, so the text counts as not an address.
  if (!match) return false;
  // An empty view may have a null data pointer, so an empty literal stands in.
  const char* subject = Text.empty() ? "" : Text.data();
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), Text.size(), 0, 0, match.get(), nullptr);
  // pcre2_match returns a negative value both for no match and for errors; both give false.
  return rc >= 0;
}

}  // namespace brevlin
