// The text form: every value type prints and parses back to the same tree, the literal
// forms an operator writes mean what they say, and faults name line, object and property.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "catch_error.h"
#include "ui/skin/stream_text.h"
#include "value_cases.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;
using cases::OneProperty;
using ::testing::HasSubstr;

// Values beyond the binary table whose text form needs care: quotes, control characters,
// 8-bit text that is not code page 936, lone surrogates, words that are keywords, reals
// that no decimal gives back.
std::vector<std::pair<const char*, Value>> TrickyValues() {
  // Returned by value so the caller can append the shared binary cases to the same vector before
  // looping over all of them.
  return {
      {"quote and line break", Value::Text(ValueType::String, "it's\r\nok")},
      {"long ASCII text", Value::Text(ValueType::LongString, std::string(300, 'a'))},
      {"short non-ASCII text in 8 bits", Value::Text(ValueType::String, "\xC6\xF4\xB6\xAF")},
      {"8-bit bytes that are not code page 936", Value::Text(ValueType::String,
                                                             "\x80\xFF"
                                                             "a")},
      {"ASCII long string under 256", Value::Text(ValueType::LongString, "short")},
      {"UTF-8 string with a bad byte", Value::Text(ValueType::Utf8String, "ok\xFF")},
      {"ASCII wide string", Value::Wide(u"plain")},
      {"wide string with a lone surrogate", Value::Wide(std::u16string(u"a") + char16_t{0xD800} + u"b")},
      {"wide string outside the BMP", Value::Wide(u"\U0001F600")},
      {"identifier named True", Value::Ident("True")},
      {"identifier with a space", Value::Ident("a b")},
      {"extended finer than a double", Value::ExtendedRaw({1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {"extended minus zero", Value::ExtendedReal(-0.0)},
      {"extended 1e300", Value::ExtendedReal(1e300)},
      {"single 0.1", Value::Real(ValueType::Single, 0.1)},
      {"double infinity", Value::Real(ValueType::Double, std::numeric_limits<double>::infinity())},
      {"currency minimum", Value::CurrencyRaw(std::numeric_limits<std::int64_t>::min())},
      {"currency -0.5", Value::CurrencyRaw(-5000)},
      {"int64 minimum", Value::Integer(std::numeric_limits<std::int64_t>::min())},
      {"set with a quoted member", Value::Set({"fsBold", "odd member"})},
      {"binary over several lines", Value::Bytes(std::vector<std::uint8_t>(100, 0xAB))},
      {"nested lists", Value::List({Value::List({Value::Integer(1)}), Value::Ident("Int8"), Value::List({})})},
  };
}

TEST(ComponentText, EveryValuePrintsAndParsesBack) {
  std::vector<std::pair<const char*, Value>> values = TrickyValues();
  // Every value from EveryValueType is printed and parsed too, so a type added there is covered
  // here without a second list.
  for (const cases::ValueCase& c : cases::EveryValueType()) values.emplace_back(c.label, c.value);
  for (const auto& [label, value] : values) {
    SCOPED_TRACE(label);
    const Object tree = OneProperty(value);
    const std::string text = PrintComponentText(tree);
    // Catching TextFormError turns a parse error into a failure that shows the printed text, and
    // the loop goes on with the next value instead of the exception ending the test.
    try {
      EXPECT_EQ(ParseComponentText(text), tree) << text;
    } catch (const TextFormError& e) {
      ADD_FAILURE() << e.what() << "\n" << text;
    }
  }
}

// Checks both directions against one literal: printing must give exactly this text, indentation
// and order included, and parsing that text must give back the same tree.
TEST(ComponentText, ObjectsFlagsAndCollectionsPrintAsAnOperatorWritesThem) {
  Object root{"TuForm", "MainForm", false, false, std::nullopt, {}, {}};
  // The first collection item has no order and prints as a bare item; the second's order comes
  // from StoredInteger::Smallest and prints as [1] with no cast, unlike the child's Int32 position
  // below.
  root.properties = {
      {"Width", Value::Integer(867)},
      {"Font.Style", Value::Set({"fsBold"})},
      {"EmbeddedFiles",
       Value::Collection({cases::Item(std::nullopt, {{"Path", Value::Text(ValueType::String, "data")}}),
                          cases::Item(StoredInteger::Smallest(1), {{"ZLib", Value::Bool(true)}})})},
  };
  // The first flag is inherited and the position is stored as Int32, so the header prints the
  // inherited keyword and keeps the cast Int32(2).
  Object child{"TuStartBtton", "Start", true, false, StoredInteger{ValueType::Int32, 2}, {}, {}};
  // A wide string of non-ASCII text prints as a plain quoted literal, the same form the parser
  // reads back as a wide string.
  child.properties = {{"Caption", Value::Wide(u"开始")}};
  root.children.push_back(child);
  // The second flag is inline; with an empty name only the class name follows the keyword, with no
  // colon.
  root.children.push_back(Object{"TuImage", "", false, true, std::nullopt, {}, {}});
  // Each level indents two spaces, the last collection item closes with end> on its own line, and
  // children come after all of their parent's properties.
  const std::string expected =
      "object MainForm: TuForm\n"
      "  Width = 867\n"
      "  Font.Style = [fsBold]\n"
      "  EmbeddedFiles = <\n"
      "    item\n"
      "      Path = 'data'\n"
      "    end\n"
      "    item [1]\n"
      "      ZLib = True\n"
      "    end>\n"
      "  inherited Start: TuStartBtton [Int32(2)]\n"
      "    Caption = '开始'\n"
      "  end\n"
      "  inline TuImage\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(PrintComponentText(root), expected);
  EXPECT_EQ(ParseComponentText(expected), root);
}

// What the hand-written forms mean.
TEST(ComponentText, LiteralFormsGiveTheirValues) {
  struct Case {
    const char* text;
    Value value;
  };
  // How the parser picks a type: 70000 gives an Int32 integer, a point or exponent gives an
  // extended, hex wraps to 64 bits so sixteen F digits are -1, quoted non-ASCII text or a
  // character code over 255 gives a wide string, and String(...) stores its text in code page 936.
  const Case cases[] = {
      {"-5", Value::Integer(-5)},
      {"$FF", Value::Integer(255)},
      {"$FFFFFFFFFFFFFFFF", Value::Integer(-1)},
      {"70000", Value::Integer({ValueType::Int32, 70000})},
      {"1.5", Value::ExtendedReal(1.5)},
      {"2e3", Value::ExtendedReal(2000)},
      {"'a''b'#13#10'c'", Value::Text(ValueType::String, "a'b\r\nc")},
      {"'ab' +\n  'cd'", Value::Text(ValueType::String, "abcd")},
      {"#$41#66", Value::Text(ValueType::String, "AB")},
      {"'开始'", Value::Wide(u"开始")},
      {"#20320", Value::Wide(u"你")},
      {"String('开始')", Value::Text(ValueType::String, "\xBF\xAA\xCA\xBC")},
      {"Utf8String('开')", Value::Text(ValueType::Utf8String, "\xE5\xBC\x80")},
      {"String(#200)", Value::Text(ValueType::String, "\xC8")},
      {"Int16(1)", Value::Integer({ValueType::Int16, 1})},
      {"Currency(-1.25)", Value::CurrencyRaw(-12500)},
      {"Double({000000000000F03F})", Value::Real(ValueType::Double, 1.0)},
      {"true", Value::Bool(true)},
      {"NIL", Value::NilValue()},
      {"clRed", Value::Ident("clRed")},
      {"[]", Value::Set({})},
      {"[a,b]", Value::Set({"a", "b"})},
      {"{0A 0b\n ff}", Value::Bytes({0x0A, 0x0B, 0xFF})},
      {"<>", Value::Collection({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The value stands on the right of one property inside a minimal form, so the parser meets it
    // in property position and then finds the closing end.
    const std::string text = "object F: TuForm\n  P = " + std::string(c.text) + "\nend\n";
    try {
      const Object root = ParseComponentText(text);
      // ASSERT_EQ returns from the whole test, so a wrong property count ends the remaining cases,
      // but properties[0] is never read out of range.
      ASSERT_EQ(root.properties.size(), 1u);
      EXPECT_EQ(root.properties[0].value, c.value);
    } catch (const TextFormError& e) {
      // The parser's message becomes a failure for this text alone and the loop continues.
      ADD_FAILURE() << e.what();
    }
  }
  // A word with a blank before '(' is no cast but an identifier, and the list after it one
  // value too many.
  EXPECT_THROW(ParseComponentText("object F: TuForm\n  P = Int8 (1)\nend\n"), TextFormError);
}

TEST(ComponentText, FaultsNameLineObjectAndProperty) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Lines count from 1 at the first line of the text; a fault inside a child names the child (B),
  // one inside a collection item names the item's property and the owning object, and a fault of
  // the object itself, such as a property after a child, names no property. Messages are matched
  // as substrings, so only their start is fixed.
  const Case cases[] = {
      {"object F: TuForm\n  Width = 867\n  object B: TuImage\n    Tag = Int8(300)\n  end\nend\n",
       "line 4: object B, property Tag, 300 does not fit Int8"},
      {"object F: TuForm\n  Caption = 'open\nend\n",
       "line 2: object F, property Caption, text without its closing quote"},
      {"object F: TuForm\n  Data = {ABC}\nend\n", "line 2: object F, property Data, a binary value with an odd"},
      {"object F: TuForm\n  Caption = String('\xE2\x82\xAC\xF0\x9F\x98\x80')\nend\n",
       "line 2: object F, property Caption, the text has characters that code page 936 cannot hold"},
      {"object F: TuForm\n  object B: TuImage\n  end\n  Width = 1\nend\n",
       "line 4: object F, a property after a child"},
      {"object F: TuForm\n  Width 867\nend\n", "line 2: object F, property Width, expected '='"},
      {"object F: TuForm\n  Width = 99999999999999999999\nend\n", "out of range"},
      {"object F: TuForm\n  Width = 1\n", "object without its `end`"},
      {"Width = 1\n", "line 1: the text must begin with `object`"},
      {"object F: TuForm\nend\nobject G: TuForm\nend\n", "line 3: text after the root object's end"},
      {"object F: TuForm\n  L = <\n    item\n      Path = ]\n    end>\nend\n",
       "line 4: object F, property Path, unexpected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The result is checked for truth before what() is read; ASSERT_TRUE returns from the test, so
    // a text that parses without error ends the remaining cases.
    const auto e = cases::CatchError<TextFormError>([&] { ParseComponentText(c.text); });
    ASSERT_TRUE(e) << "parsed";
    EXPECT_THAT(e->what(), HasSubstr(c.message));
  }
  // Deep nesting stops with an error, not with the end of the stack.
  std::string deep = "object F: TuForm\n  P = ";
  // The parentheses balance, so the text is well formed apart from its depth and only a limit on
  // nesting can reject it.
  deep += std::string(10000, '(') + std::string(10000, ')') + "\nend\n";
  EXPECT_THROW(ParseComponentText(deep), TextFormError);
}

}  // namespace
}  // namespace brevlin::skin
