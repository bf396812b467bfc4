/*
 * Peels and rebuilds the layers of the server-info text. Readers call three steps in order:
 * ServerInfoPayload cuts the payload out of its envelope with one shared pcre2 expression,
 * DecodeServerInfoBase64 turns it into bytes with a table-driven decoder that checks nothing, and
 * OpenSealedDocument deciphers and inflates them into the XML document. Damage in the first two
 * layers therefore shows up only when inflation fails. SealDocument and SealServerInfoDocument run
 * the steps backwards.
 */
#include "model/server_info_text.h"

#include <pcre2.h>

#include <array>
#include <memory>
#include <mutex>

#include "base/base64.h"
#include "base/text.h"
#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "model/server_info_error.h"

namespace brevlin {
namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct ContextDeleter {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Compiled once; pcre2 code is safe to share between threads for matching.
const pcre2_code* EnvelopeExpression() {
  // A function-local static, so the lambda runs once even if several threads make the first call
  // together.
  static std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    std::unique_ptr<pcre2_compile_context, ContextDeleter> context(pcre2_compile_context_create(nullptr));
    // Every Unicode line break ends a line, so "." never crosses one.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);
    // The greedy group reaches the last marker on the line:
    // "a#ServerInfo#X#ServerInfo#Y#ServerInfo#" yields "X#ServerInfo#Y".
    static constexpr char kPattern[] = "#ServerInfo#(.*)#ServerInfo#";
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_MATCH_INVALID_UTF lets matching run on text that is not valid UTF-8 instead of
    // rejecting it.
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                                         PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, context.get());
    if (compiled == nullptr) throw std::logic_error("the server-info envelope expression does not compile");
    return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
  }();
  return code.get();
}

// Drops spaces and both characters of each CR LF pair, but keeps a lone CR or LF: "AB \r\nCD"
// becomes "ABCD".
std::string WithoutBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// Maps every byte to its 6-bit Base64 value, or to -1 when the byte is outside the alphabet.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

}  // namespace

std::string ServerInfoPayload(std::string_view text) {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
      pcre2_match_data_create_from_pattern(EnvelopeExpression(), nullptr));
  int rc = pcre2_match(EnvelopeExpression(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(),
                       nullptr);
  // rc is the number of matched pairs, so anything below 2 means no usable group 1, including
  // errors.
  if (rc < 2) return std::string(TrimControls(text));
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
  // Entries 2 and 3 of the ovector are the start and end offsets of group 1.
  std::string_view group = text.substr(ovector[2], ovector[3] - ovector[2]);
  return WithoutBlanks(TrimControls(group));
}

Bytes DecodeServerInfoBase64(std::string_view payload) {
  Bytes out;
  out.reserve(payload.size() / 4 * 3);
  // Needs four characters per step, so one to three trailing characters are never read.
  for (std::size_t at = 0; at + 4 <= payload.size(); at += 4) {
    std::uint32_t bits = 0;
    std::size_t chars = 4;
    for (std::size_t i = 0; i < 4; ++i) {
      char c = payload[at + i];
      // Only the first "=" sets the count; every character from there on contributes zero bits.
      if (c == '=' && chars == 4) chars = i;
      std::int8_t value = i < chars ? kBase64Values[static_cast<unsigned char>(c)] : 0;
      bits = (bits << 6) | static_cast<std::uint32_t>(value < 0 ? 0 : value);
    }
    // c valid characters give c-1 bytes: "QQ==" has 2, so bits>>16 gives the single byte 65 ("A").
    std::size_t bytes = chars < 2 ? 0 : chars - 1;
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (16 - 8 * i)));
  }
  return out;
}

std::string OpenSealedDocument(std::span<const std::uint8_t> cipher, std::string_view key) {
  Bytes plain = DecryptStream(cipher, key);
  try {
    // Inflation stops at kMaxServerInfoDocument, so a small payload cannot expand without bound.
    Bytes document = ZlibInflate(plain, kMaxServerInfoDocument);
    return std::string(document.begin(), document.end());
  } catch (const ZlibError& e) {
    throw ServerInfoError(std::string("wrong key or damaged data: ") + e.what());
  }
}

Bytes SealDocument(std::string_view document, std::string_view key) {
  return EncryptStream(ZlibCompress(AsBytes(document)), key);
}

std::string SealServerInfoDocument(std::string_view document, std::string_view key, bool envelope) {
  std::string text = Base64Encode(SealDocument(document, key));
  if (!envelope) return text;
  // The markers surround the text with nothing between, which ServerInfoPayload extracts again.
  return std::string(kServerInfoMarker) + text + std::string(kServerInfoMarker);
}

}  // namespace brevlin
