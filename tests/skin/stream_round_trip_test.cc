// The writer and the reader against each other and against a stream laid out by hand: every
// value type keeps its type and its bytes, so a skin read and written again is unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/skin/stream_reader.h"
#include "ui/skin/stream_writer.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

Object OneProperty(Value v) {
  Object root;
  root.class_name = "TuForm";
  root.name = "MainForm";
  root.properties.push_back({"Prop", std::move(v)});
  return root;
}

Value RealBits(ValueType type, std::uint64_t bits) {
  Value v;
  v.type = type;
  v.real_bits = bits;
  return v;
}

CollectionItem Item(std::optional<StoredInteger> order, std::vector<Property> properties) {
  return {order, std::move(properties)};
}

// Each value, and the bytes the writer must give for it after the property name.
TEST(ComponentStream, EveryValueTypeWritesItsLayoutAndReadsBack) {
  struct Case {
    const char* label;
    Value value;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"int8", Value::Integer(-5), "\x02\xFB"},
      {"int8 top", Value::Integer(127), "\x02\x7F"},
      {"int16", Value::Integer(128), "\x03\x80\x00"sv},
      {"int16 bottom", Value::Integer(-32768), "\x03\x00\x80"sv},
      {"int32", Value::Integer(867 * 1000), "\x04\xB8\x3A\x0D\x00"sv},
      {"int32 kept wide", Value::Integer({ValueType::Int32, 7}), "\x04\x07\x00\x00\x00"sv},
      {"int64", Value::Integer(std::int64_t{1} << 40), "\x13\x00\x00\x00\x00\x00\x01\x00\x00"sv},
      {"extended 1", Value::ExtendedReal(1.0), "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F"sv},
      {"extended -2.5", Value::ExtendedReal(-2.5), "\x05\x00\x00\x00\x00\x00\x00\x00\xA0\x00\xC0"sv},
      {"single", Value::Real(ValueType::Single, 0.5), "\x0F\x00\x00\x00\x3F"sv},
      {"double", Value::Real(ValueType::Double, 2.0), "\x15\x00\x00\x00\x00\x00\x00\x00\x40"sv},
      {"signalling NaN single", RealBits(ValueType::Single, 0x7F800001), "\x0F\x01\x00\x80\x7F"sv},
      {"signalling NaN double", RealBits(ValueType::Double, 0x7FF0000000000001),
       "\x15\x01\x00\x00\x00\x00\x00\xF0\x7F"sv},
      {"date", Value::Real(ValueType::Date, 1.0), "\x11\x00\x00\x00\x00\x00\x00\xF0\x3F"sv},
      {"currency", Value::CurrencyRaw(-10000), "\x10\xF0\xD8\xFF\xFF\xFF\xFF\xFF\xFF"},
      {"short string cp936", Value::Text(ValueType::String, "\xBF\xAA\xCA\xBC"), "\x06\x04\xBF\xAA\xCA\xBC"},
      {"empty short string", Value::Text(ValueType::String, ""), "\x06\x00"sv},
      {"long string", Value::Text(ValueType::LongString, "ab"),
       "\x0C\x02\x00\x00\x00"
       "ab"sv},
      {"utf8 string", Value::Text(ValueType::Utf8String, "开始"), "\x14\x06\x00\x00\x00\xE5\xBC\x80\xE5\xA7\x8B"sv},
      {"wide string", Value::Wide(u"开a"),
       "\x12\x02\x00\x00\x00\x00\x5F"
       "a\x00"sv},
      {"identifier", Value::Ident("clRed"),
       "\x07\x05"
       "clRed"},
      {"false", Value::Bool(false), "\x08"},
      {"true", Value::Bool(true), "\x09"},
      {"nil", Value::NilValue(), "\x0D"},
      {"binary", Value::Bytes({0, 1, 0xFF}), "\x0A\x03\x00\x00\x00\x00\x01\xFF"sv},
      {"set", Value::Set({"fsBold", "fsItalic"}),
       "\x0B\x06"
       "fsBold\x08"
       "fsItalic\x00"sv},
      {"empty set", Value::Set({}), "\x0B\x00"sv},
      {"list", Value::List({Value::Integer(1), Value::Ident("a"), Value::List({})}),
       "\x01\x02\x01\x07\x01"
       "a\x01\x00\x00"sv},
      {"collection",
       Value::Collection(
           {Item(std::nullopt, {{"Path", Value::Text(ValueType::String, "x")}}),
            Item(StoredInteger::Smallest(3), {{"ZLib", Value::Bool(true)}, {"Replace", Value::Bool(false)}})}),
       "\x0E\x01\x04Path\x06\x01x\x00\x02\x03\x01\x04ZLib\x09\x07Replace\x08\x00\x00"sv},
  };
  for (const Case& c : cases) {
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
    try {
      WriteComponentStream(c.tree);
      ADD_FAILURE() << "written";
    } catch (const StreamWriteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace brevlin::skin
