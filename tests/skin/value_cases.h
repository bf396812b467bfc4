// One value of every stream type, with the bytes the writer gives for it after the
// property name: shared by the binary and the text round trips.
#pragma once

#include <string_view>
#include <vector>

#include "ui/skin/component_tree.h"

namespace brevlin::skin::cases {

using namespace std::literals;

// A case whose bytes hold a zero byte needs the sv suffix: a plain literal converts to string_view
// by its C length and would stop at the first zero.
struct ValueCase {
  const char* label;
  Value value;
  std::string_view bytes;
};

// The root "MainForm: TuForm" with the one property "Prop".
inline Object OneProperty(Value v) {
  // The root has no flags, no child position and no children, so the streams for different cases
  // differ only in the bytes of the property's value.
  Object root;
  root.class_name = "TuForm";
  root.name = "MainForm";
  root.properties.push_back({"Prop", std::move(v)});
  return root;
}

// Sets the stored bits directly instead of going through a double, so a signalling NaN keeps its
// exact payload and the stream is expected to carry those bits unchanged.
inline Value RealBits(ValueType type, std::uint64_t bits) {
  Value v;
  v.type = type;
  v.real_bits = bits;
  return v;
}

// An empty order marks an item written without an explicit order.
inline CollectionItem Item(std::optional<StoredInteger> order, std::vector<Property> properties) {
  return {order, std::move(properties)};
}

// Built once on the first call and returned by reference, so both round-trip files loop over the
// same objects without copying the table.
inline const std::vector<ValueCase>& EveryValueType() {
  static const std::vector<ValueCase> cases = {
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
  return cases;
}

}  // namespace brevlin::skin::cases
