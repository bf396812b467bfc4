// The writer and the reader against each other and against a stream laid out by hand: every
// value type keeps its type and its bytes, so a skin read and written again is unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "catch_error.h"
#include "ui/skin/stream_reader.h"
#include "ui/skin/stream_writer.h"
#include "value_cases.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;
using cases::Item;
using cases::OneProperty;
using ::testing::HasSubstr;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each value, and the bytes the writer must give for it after the property name.
TEST(ComponentStream, EveryValueTypeWritesItsLayoutAndReadsBack) {
  for (const cases::ValueCase& c : cases::EveryValueType()) {
    SCOPED_TRACE(c.label);
    const Object tree = OneProperty(c.value);
    const Bytes expected = B(std::string("TPF0\x06TuForm\x08MainForm\x04Prop") + std::string(c.bytes) + "\x00\x00"s);
    const Bytes written = WriteComponentStream(tree);
    EXPECT_EQ(written, expected);
    const Object read = ReadComponentStream(expected);
    EXPECT_EQ(read, tree);
    EXPECT_EQ(WriteComponentStream(read), expected);
  }
}

// Object prefixes, nested children and their order; the stream laid out by hand.
TEST(ComponentStream, ObjectFlagsAndChildrenKeepTheirPlace) {
  Object root;
  root.class_name = "TuForm";
  root.name = "MainForm";
  root.inherited = true;
  root.properties.push_back({"Font.Color", Value::Ident("clRed")});
  Object tree;
  tree.class_name = "TuTreeView";
  tree.name = "Tree";
  tree.inline_object = true;
  tree.child_pos = StoredInteger{ValueType::Int16, 2};
  Object image;
  image.class_name = "TuImage";
  image.properties.push_back({"Tag", Value::Integer(9999)});
  tree.children.push_back(image);
  root.children.push_back(tree);
  root.children.push_back(Object{"TuLable", "Status", false, false, std::nullopt, {}, {}});

  const Bytes expected =
      B("TPF0"
        "\xF1\x06TuForm\x08MainForm"
        "\x0A"
        "Font.Color\x07\x05"
        "clRed\x00"
        "\xF6\x03\x02\x00\x0ATuTreeView\x04Tree\x00"
        "\x07TuImage\x00\x03Tag\x03\x0F\x27\x00\x00"
        "\x00"
        "\x07TuLable\x06Status\x00\x00"
        "\x00"s);
  EXPECT_EQ(WriteComponentStream(root), expected);
  EXPECT_EQ(ReadComponentStream(expected), root);
}

TEST(ComponentStream, ExtendedRealsConvertExactlyWhereADoubleCan) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -2.5,
                           1e300,
                           4.9406564584124654e-324 /* smallest subnormal */,
                           std::numeric_limits<double>::infinity()};
  for (double v : values) {
    SCOPED_TRACE(v);
    const ExtendedBytes e = DoubleToExtended(v);
    EXPECT_TRUE(ExtendedIsDouble(e));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(e)), std::bit_cast<std::uint64_t>(v));
  }
  // The smallest subnormal double is a normal extended: 2^-1074 with the integer bit set.
  EXPECT_EQ(DoubleToExtended(4.9406564584124654e-324), (ExtendedBytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}));
  // 1 + 2^-63 needs the extended's full mantissa: no double holds it, the nearest is 1.
  const ExtendedBytes fine{1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_FALSE(ExtendedIsDouble(fine));
  EXPECT_EQ(ExtendedToDouble(fine), 1.0);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(ComponentStream, WriterRefusesTreesWithoutAStreamForm) {
  struct Case {
    const char* label;
    Object tree;
    const char* message;
  };
  Object nameless = OneProperty(Value::Integer(1));
  nameless.class_name.clear();
  Object long_name = OneProperty(Value::Integer(1));
  long_name.properties[0].name = std::string(256, 'a');
  Object wide_order = OneProperty(Value::Collection({Item(StoredInteger{ValueType::Int64, 1}, {})}));
  const Case cases[] = {
      {"no class name", nameless, "no class name"},
      {"name over 255 bytes", long_name, "longer than 255"},
      {"short string over 255 bytes", OneProperty(Value::Text(ValueType::String, std::string(256, 'x'))),
       "property Prop: a short string is longer than 255"},
      {"empty set member", OneProperty(Value::Set({"a", ""})), "set member is empty"},
      {"null value", OneProperty(Value{.type = ValueType::Null}), "Null"},
      {"int8 out of range", OneProperty(Value::Integer({ValueType::Int8, 200})), "does not fit"},
      {"int64 order", wide_order, "order must be an 8, 16 or 32-bit integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto e = cases::CatchError<StreamWriteError>([&] { WriteComponentStream(c.tree); });
    ASSERT_TRUE(e) << "written";
    EXPECT_THAT(e->what(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace brevlin::skin

namespace brevlin::skin {
namespace {

// What the skin builder reads from values: texts as UTF-8 whatever their width or code
// page, numbers whatever their stored type.
TEST(ComponentValues, AccessorsReadEveryStoredForm) {
  struct TextCase {
    Value value;
    std::optional<std::string> utf8;
  };
  const TextCase texts[] = {
      {Value::Text(ValueType::String, "\xBF\xAA\xCA\xBC"), "开始"},
      {Value::Text(ValueType::LongString, "\xBF\xAA"), "开"},
      {Value::Text(ValueType::Utf8String, "开始"), "开始"},
      {Value::Wide(u"开\U0001F600"), "开\U0001F600"},
      {Value::Wide(std::u16string(1, char16_t{0xDC00})), "\uFFFD"},
      {Value::Ident("clRed"), "clRed"},
      {Value::Integer(1), std::nullopt},
  };
  for (const TextCase& c : texts) EXPECT_EQ(c.value.TextAsUtf8(), c.utf8);

  struct NumberCase {
    Value value;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
  };
  const NumberCase numbers[] = {
      {Value::Integer({ValueType::Int16, -300}), -300, -300.0},
      {Value::Integer(std::int64_t{1} << 40), std::int64_t{1} << 40, 1099511627776.0},
      {Value::Real(ValueType::Single, 0.25), std::nullopt, 0.25},
      {Value::Real(ValueType::Date, 45000.5), std::nullopt, 45000.5},
      {Value::ExtendedReal(-2.5), std::nullopt, -2.5},
      {Value::CurrencyRaw(12345), std::nullopt, 1.2345},
      {Value::Text(ValueType::String, "5"), std::nullopt, std::nullopt},
  };
  for (const NumberCase& c : numbers) {
    EXPECT_EQ(c.value.AsInteger(), c.integer);
    EXPECT_EQ(c.value.AsReal(), c.real);
  }
}

}  // namespace
}  // namespace brevlin::skin
