/*
 * Feeds Utf8ToUtf16 a table of well-formed and malformed UTF-8 and compares each result, expecting
 * U+FFFD wherever bytes cannot form a valid character. It also checks that Utf16Capacity of the
 * input byte count is never below the output length.
 */
#include "log/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace brevlin {
namespace {

struct Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf8ToUtf16, ConvertsAndReplacesEachBrokenSequenceOnce) {
  // A cut sequence gives a single U+FFFD, whether it is cut by ASCII, by the end of input or by a
  // new lead byte that then starts its own character. Overlong forms, encoded surrogates and
  // values past U+10FFFF give one U+FFFD per byte.
  const Case cases[] = {
      {"empty", "", u""},
      {"ascii with controls", "a\tb\r\n", u"a\tb\r\n"},
      {"two and three bytes", "\xC3\xA9\xE6\x97\xA5\xE5\xBF\x97", u"\u00E9\u65E5\u5FD7"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation bytes", "a\x80\xBFz", u"a\uFFFD\uFFFDz"},
      {"cut sequence followed by ascii", "\xE6\x97Z", u"\uFFFDZ"},
      {"cut sequence at the end", "x\xF0\x9F\x98", u"x\uFFFD"},
      {"overlong two-byte form", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes that never start a sequence", "\xF5\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
      {"new lead byte inside a sequence", "\xE6\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string got = Utf8ToUtf16(c.utf8);
    EXPECT_EQ(got, c.utf16);
    EXPECT_LE(got.size(), Utf16Capacity(c.utf8.size()));
  }
}

}  // namespace
}  // namespace brevlin
