/*
 * Builds and reads the typed values of the component tree, and converts x87 extended reals to and
 * from doubles. Each builder sets the type and fills only the member that type uses, so defaulted
 * equality compares like with like. The readers switch on the type and give nothing for kinds they
 * do not cover. The extended conversions work on the 10 stored bytes, split into sign, 15-bit
 * biased exponent and a 64-bit mantissa with an explicit integer bit.
 */
#include "ui/skin/component_tree.h"

#include <bit>
#include <cmath>
#include <limits>

#include "platform/codepage.h"
#include "ui/skin/text_units.h"

namespace brevlin::skin {

// Tries the narrowest range first: 100 gives Int8, 200 gives Int16 (past 127), 40000 gives Int32
// and 3000000000 gives Int64.
StoredInteger StoredInteger::Smallest(std::int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) return {ValueType::Int8, value};
  if (value >= INT16_MIN && value <= INT16_MAX) return {ValueType::Int16, value};
  if (value >= INT32_MIN && value <= INT32_MAX) return {ValueType::Int32, value};
  return {ValueType::Int64, value};
}

Value Value::Integer(std::int64_t v) { return Integer(StoredInteger::Smallest(v)); }

Value Value::Integer(StoredInteger v) { return Value{.type = v.type, .integer = v.value}; }

Value Value::Bool(bool v) { return Value{.type = v ? ValueType::True : ValueType::False}; }

Value Value::Ident(std::string_view name) { return Value{.type = ValueType::Identifier, .text = std::string(name)}; }

Value Value::Text(ValueType string_type, std::string_view bytes) {
  return Value{.type = string_type, .text = std::string(bytes)};
}

Value Value::Wide(std::u16string_view units) {
  return Value{.type = ValueType::WideString, .wide = std::u16string(units)};
}

// Single narrows the double to a float, which rounds, and keeps its 32 bits in the low half of
// real_bits; every other type given here keeps the double's full 64 bits.
Value Value::Real(ValueType real_type, double v) {
  return Value{.type = real_type,
               .real_bits = real_type == ValueType::Single ? std::bit_cast<std::uint32_t>(static_cast<float>(v))
                                                           : std::bit_cast<std::uint64_t>(v)};
}

Value Value::ExtendedReal(double v) { return ExtendedRaw(DoubleToExtended(v)); }

Value Value::ExtendedRaw(const ExtendedBytes& bytes) { return Value{.type = ValueType::Extended, .extended = bytes}; }

Value Value::CurrencyRaw(std::int64_t amount_times_10000) {
  return Value{.type = ValueType::Currency, .integer = amount_times_10000};
}

Value Value::Bytes(std::vector<std::uint8_t> data) {
  return Value{.type = ValueType::Binary, .binary = std::move(data)};
}

Value Value::Set(std::vector<std::string> members) { return Value{.type = ValueType::Set, .set = std::move(members)}; }

Value Value::List(std::vector<Value> values) { return Value{.type = ValueType::List, .list = std::move(values)}; }

Value Value::Collection(std::vector<CollectionItem> items) {
  return Value{.type = ValueType::Collection, .items = std::move(items)};
}

Value Value::NilValue() { return Value{}; }

bool Value::IsInteger() const {
  return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32 || type == ValueType::Int64;
}

bool Value::IsString() const {
  return type == ValueType::String || type == ValueType::LongString || type == ValueType::Utf8String ||
         type == ValueType::WideString;
}

bool Value::IsReal() const {
  return type == ValueType::Single || type == ValueType::Double || type == ValueType::Date ||
         type == ValueType::Extended || type == ValueType::Currency;
}

// Only the four integer types answer. Currency also lives in `integer` but stays out, because its
// stored number is scaled by 10000.
std::optional<std::int64_t> Value::AsInteger() const {
  if (!IsInteger()) return std::nullopt;
  return integer;
}

// Single reads the low 32 bits back as a float, and Double and Date read all 64. Currency 15000
// gives 1.5. Integers widen to double, which is exact only up to 2^53 in magnitude. Bool, strings
// and the rest give nothing.
std::optional<double> Value::AsReal() const {
  switch (type) {
    case ValueType::Single:
      return std::bit_cast<float>(static_cast<std::uint32_t>(real_bits));
    case ValueType::Double:
    case ValueType::Date:
      return std::bit_cast<double>(real_bits);
    case ValueType::Extended:
      return ExtendedToDouble(extended);
    case ValueType::Currency:
      return static_cast<double>(integer) / 10000.0;
    default:
      if (IsInteger()) return static_cast<double>(integer);
      return std::nullopt;
  }
}

std::optional<std::string> Value::TextAsUtf8() const {
  switch (type) {
    case ValueType::String:
    case ValueType::LongString:
      return platform::AnsiToUtf8(text);
    case ValueType::Utf8String:
    case ValueType::Identifier:
      return text;
    case ValueType::WideString:
      return WideToUtf8(wide);
    default:
      return std::nullopt;
  }
}

// A linear scan in stream order, so when names repeat the earliest wins.
const Property* Object::Find(std::string_view property_name) const {
  for (const Property& p : properties)
    if (p.name == property_name) return &p;
  return nullptr;
}

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Bytes 0 to 7 take the mantissa, low byte first. Bytes 8 and 9 take the 15 exponent bits with the
// sign as bit 15, also low byte first.
ExtendedBytes PackExtended(bool negative, std::uint16_t exponent, std::uint64_t mantissa) {
  ExtendedBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  const std::uint16_t top = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
  out[8] = static_cast<std::uint8_t>(top);
  out[9] = static_cast<std::uint8_t>(top >> 8);
  return out;
}

struct ExtendedParts {
  bool negative;
  int exponent;  // biased, 15 bits
  std::uint64_t mantissa;
};

ExtendedParts UnpackExtended(const ExtendedBytes& b) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(b[i]) << (8 * i);
  const int top = b[8] | (b[9] << 8);
  return {(top & 0x8000) != 0, top & 0x7FFF, mantissa};
}

}  // namespace

ExtendedBytes DoubleToExtended(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Infinity or NaN maps to the all-ones extended exponent, with the integer bit set and the 52
  // fraction bits moved up 11 places to sit just under it, so a NaN payload is carried over.
  if (exponent == 0x7FF) return PackExtended(negative, 0x7FFF, kIntegerBit | (fraction << 11));
  if (exponent == 0) {
    if (fraction == 0) return PackExtended(negative, 0, 0);
    // A subnormal double is a normal extended: shift its leading one into the integer bit.
    const int shift = std::countl_zero(fraction);  // at least 12
    const std::uint64_t mantissa = fraction << shift;
    // Example: the smallest subnormal has fraction 1, so shift is 63, the mantissa becomes 1 << 63
    // and the exponent 15372 - 63 = 15309; taking off the bias 16383 leaves 2^-1074.
    return PackExtended(negative, static_cast<std::uint16_t>(kExtendedBias - kDoubleBias + 1 + 11 - shift), mantissa);
  }
  // Normal numbers are rebiased and gain the implicit leading one as the explicit integer bit: 1.0
  // has exponent 1023, which gives 16383 and mantissa 1 << 63.
  return PackExtended(negative, static_cast<std::uint16_t>(exponent - kDoubleBias + kExtendedBias),
                      kIntegerBit | (fraction << 11));
}

double ExtendedToDouble(const ExtendedBytes& bytes) {
  const ExtendedParts p = UnpackExtended(bytes);
  const double sign = p.negative ? -1.0 : 1.0;
  if (p.exponent == 0x7FFF) {
    // Shifting out the integer bit leaves only the fraction. No fraction means infinity; any
    // fraction means NaN, returned as a plain quiet NaN with no sign or payload.
    if ((p.mantissa << 1) == 0) return sign * std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (p.mantissa == 0) return sign * 0.0;
  // ldexp rounds once from the 64-bit mantissa (converted with at most one rounding).
  const int unbiased = (p.exponent == 0 ? 1 : p.exponent) - kExtendedBias;
  return sign * std::ldexp(static_cast<double>(p.mantissa), unbiased - 63);
}

// Compares byte for byte after a round trip. Values needing more than 53 mantissa bits, exponents
// outside the double range, and NaNs whose bytes differ from a converted quiet NaN all answer
// false.
bool ExtendedIsDouble(const ExtendedBytes& bytes) { return DoubleToExtended(ExtendedToDouble(bytes)) == bytes; }

}  // namespace brevlin::skin
