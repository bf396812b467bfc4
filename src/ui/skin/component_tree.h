// The plain tree of a component stream ("TPF0"): what the stream reader produces, what the
// writer and the text form consume, and what the skin builder walks. It holds only data: the
// values keep the exact type they were stored with (an int16 stays an int16, a long string
// stays a long string), so that reading a stream and writing the tree back gives the same
// bytes.
//
// Texts: `String` and `LongString` hold the stored 8-bit bytes (code page 936), `Utf8String`
// holds UTF-8, `WideString` holds the UTF-16 code units, `Identifier` and set members hold
// their short-string bytes (ASCII in practice). `TextAsUtf8()` gives any of them as UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin::skin {

// The value type byte that precedes every value in the stream.
enum class ValueType : std::uint8_t {
  Null = 0,  // ends a list; never a property's value
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,  // 10-byte x87 real
  String = 6,    // short string: length byte + 8-bit bytes
  Identifier = 7,
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LongString = 12,  // int32 size + 8-bit bytes
  Nil = 13,
  Collection = 14,
  Single = 15,
  Currency = 16,  // int64, the amount times 10000
  Date = 17,      // double, days since 1899-12-30
  WideString = 18,
  Int64 = 19,
  Utf8String = 20,
  Double = 21,
};

// The highest type byte a stream may carry.
inline constexpr std::uint8_t kLastValueType = static_cast<std::uint8_t>(ValueType::Double);

// The 10 stored bytes of an x87 extended real, little-endian (64-bit mantissa with explicit
// integer bit, then 15-bit exponent and the sign).
using ExtendedBytes = std::array<std::uint8_t, 10>;

// An integer with the width it is stored in (Int8, Int16, Int32 or Int64); used where the
// stream holds a bare integer value: the order of a collection item, a child position.
struct StoredInteger {
  ValueType type = ValueType::Int8;
  std::int64_t value = 0;

  // The smallest type that holds the value, as writers choose it.
  static StoredInteger Smallest(std::int64_t value);

  friend bool operator==(const StoredInteger&, const StoredInteger&) = default;
};

struct Property;

// One item of a collection: an optional order index, then its properties.
struct CollectionItem {
  std::optional<StoredInteger> order;
  std::vector<Property> properties;

  friend bool operator==(const CollectionItem&, const CollectionItem&) = default;
};

// A typed value. Only the members that belong to `type` are meaningful; the others stay at
// their defaults (so that two equal values compare equal). Reals keep their stored bits (a
// NaN's payload included, which a trip through a floating-point register may change); read
// them with AsReal().
struct Value {
  ValueType type = ValueType::Nil;
  std::int64_t integer = 0;           // Int8, Int16, Int32, Int64; Currency: amount × 10000
  std::uint64_t real_bits = 0;        // Single: the float's 32 bits; Double, Date: the double's 64 bits
  ExtendedBytes extended{};           // Extended
  std::string text;                   // String, LongString, Utf8String, Identifier
  std::u16string wide;                // WideString
  std::vector<std::uint8_t> binary;   // Binary
  std::vector<std::string> set;       // Set: the member names
  std::vector<Value> list;            // List
  std::vector<CollectionItem> items;  // Collection

  // Builders for each kind; integers take the smallest type that holds them.
  static Value Integer(std::int64_t v);
  static Value Integer(StoredInteger v);
  static Value Bool(bool v);
  static Value Ident(std::string_view name);
  static Value Text(ValueType string_type, std::string_view bytes);  // String, LongString, Utf8String
  static Value Wide(std::u16string_view units);
  static Value Real(ValueType real_type, double v);  // Single, Double, Date
  static Value ExtendedReal(double v);
  static Value ExtendedRaw(const ExtendedBytes& bytes);
  static Value CurrencyRaw(std::int64_t amount_times_10000);
  static Value Bytes(std::vector<std::uint8_t> data);
  static Value Set(std::vector<std::string> members);
  static Value List(std::vector<Value> values);
  static Value Collection(std::vector<CollectionItem> items);
  static Value NilValue();

  bool IsInteger() const;
  bool IsString() const;  // String, LongString, Utf8String, WideString
  bool IsReal() const;    // Single, Double, Date, Extended, Currency
  bool IsBool() const { return type == ValueType::False || type == ValueType::True; }

  // The integer, when the value is one.
  std::optional<std::int64_t> AsInteger() const;
  // The number of a real, currency or integer value (an extended is rounded to a double).
  std::optional<double> AsReal() const;
  // Any string or identifier as UTF-8 (8-bit strings are decoded from code page 936; bytes
  // that are not code page 936 become U+FFFD).
  std::optional<std::string> TextAsUtf8() const;

  friend bool operator==(const Value&, const Value&) = default;
};

// A property: its name (dotted for nested ones: `Font.Color`, `Picture.Data`) and its value.
struct Property {
  std::string name;
  Value value;

  friend bool operator==(const Property&, const Property&) = default;
};

// An object: the root of a stream or one of its children.
struct Object {
  std::string class_name;
  std::string name;
  bool inherited = false;                  // prefix flag 1
  bool inline_object = false;              // prefix flag 4
  std::optional<StoredInteger> child_pos;  // prefix flag 2 and its integer
  std::vector<Property> properties;        // in stream order
  std::vector<Object> children;            // in stream order

  // The first property of that name (exact spelling), or null.
  const Property* Find(std::string_view property_name) const;

  friend bool operator==(const Object&, const Object&) = default;
};

// Extended reals: conversions to and from a double. A double converts exactly; converting
// back rounds to the nearest double (infinities and NaN stay what they are).
ExtendedBytes DoubleToExtended(double v);
double ExtendedToDouble(const ExtendedBytes& bytes);
// Whether the extended value is exactly a double (then the two conversions round-trip).
bool ExtendedIsDouble(const ExtendedBytes& bytes);

}  // namespace brevlin::skin
