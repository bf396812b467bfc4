// Trimming and letter case: which bytes each caller's rule touches, and that nothing
// outside ASCII ever changes (these helpers replaced locale-bound calls and several
// hand-written copies whose blank sets differ).
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace brevlin {
namespace {

using namespace std::string_view_literals;

TEST(LetterCase, OnlyTheAsciiLettersChange) {
  struct Case {
    std::string_view text, lower, upper;
  };
  const Case cases[] = {
      {"Data/怪物.Wzl", "data/怪物.wzl", "DATA/怪物.WZL"},
      {"Äpfel über", "Äpfel über", "ÄPFEL üBER"},                    // Latin letters beyond ASCII stay
      {"\xCA\xFD\xBE\xDD", "\xCA\xFD\xBE\xDD", "\xCA\xFD\xBE\xDD"},  // code page 936 bytes stay
      {"@[`{", "@[`{", "@[`{"},                                      // the neighbours of A-Z and a-z
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerAscii(c.text), c.lower) << c.text;
    EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
  }
  // Byte by byte: 26 letters each way, every other byte (high ones included) kept.
  int lowered = 0, raised = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (AsciiLower(c) != c) {
      ++lowered;
      EXPECT_TRUE(b >= 'A' && b <= 'Z') << b;
    }
    if (AsciiUpper(c) != c) {
      ++raised;
      EXPECT_TRUE(b >= 'a' && b <= 'z') << b;
    }
  }
  EXPECT_EQ(lowered, 26);
  EXPECT_EQ(raised, 26);
}

TEST(LetterCase, ComparisonsIgnoreOnlyAsciiCase) {
  struct Case {
    std::string_view a, b;
    bool same, starts, ends;
  };
  const Case cases[] = {
      {"Data/Lib.WZL", "data/lib.wzl", true, true, true},
      {"怪物", "怪物", true, true, true},
      {"ä", "Ä", false, false, false},  // C3 A4 against C3 84
      {"HTTP://host", "http://", false, true, false},
      {"Brevlin.LOG", ".log", false, false, true},
      {"x.logs", ".log", false, false, false},
      {"log", ".log", false, false, false},
      {"", "", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(StartsWithText(c.a, c.b), c.starts);
    EXPECT_EQ(EndsWithText(c.a, c.b), c.ends);
  }
}

TEST(Trimming, EachBlankSetTakesOnlyItsBytes) {
  struct Case {
    std::string_view text, blanks, trimmed;
  };
  const Case cases[] = {
      {" \t a b \t ", kSpaceTab, "a b"},
      {"\r\n a \r\n", kSpaceTab, "\r\n a \r\n"},
      {"\tkey = v \r", kSpaceTabCr, "key = v"},
      {"\n v \n", kSpaceTabCr, "\n v \n"},
      {"\r\n QUJD \r\n", kSpaceTabCrLf, "QUJD"},
      {"\v\f x \v\f", kSpaceTabCrLf, "\v\f x \v\f"},
      {"\v\f\n x \r\t", kCLocaleSpaces, "x"},
      {"\u3000x\u3000", kCLocaleSpaces, "\u3000x\u3000"},  // ideographic spaces
      {" \t ", kSpaceTab, ""},
      {"", kCLocaleSpaces, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << c.text;
}

TEST(Trimming, ControlsAreEveryByteUpToTheSpace) {
  struct Case {
    std::string_view text, trimmed;
  };
  const Case cases[] = {
      {"\x01\x1F x y \t\r\n", "x y"},
      {"\0 a\0"sv, "a"},
      {"\177a\177", "\177a\177"},          // DEL is not a control here
      {"\u3000a\u3000", "\u3000a\u3000"},  // nor is the ideographic space
      {" \t\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimControls(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace brevlin
