/*
 * Encodes an Object tree as a binary stream that begins with the four bytes TPF0. An object is an
 * optional flag byte, an optional child position, the class and object names as length-prefixed
 * strings, its properties, its children, and then a zero byte. A property is its name, a type byte
 * and a little-endian payload. Property lists, sets, lists and collections each end with a zero
 * byte. Lengths, sizes and integer ranges are checked while writing, and a failure throws
 * StreamWriteError naming the object and property.
 */
#include "ui/skin/stream_writer.h"

#include <bit>
#include <limits>

namespace brevlin::skin {

namespace {

class Writer {
 public:
  Bytes Take() { return std::move(out_); }

  void WriteObject(const Object& object) {
    where_ = object.name.empty() ? object.class_name : object.name;
    // Bit 1 marks inherited, 2 a child position and 4 inline, so an inherited inline object writes
    // 0xF5. With no flag set, no byte is written.
    const int flags = (object.inherited ? 1 : 0) | (object.child_pos ? 2 : 0) | (object.inline_object ? 4 : 0);
    if (flags != 0) out_.push_back(static_cast<std::uint8_t>(0xF0 | flags));
    if (object.child_pos) BareInteger(*object.child_pos, "the child position");
    if (object.class_name.empty()) Fail("an object has no class name");
    ShortString(object.class_name, "the class name");
    // An unnamed object writes a single zero length byte.
    ShortString(object.name, "the object name");
    WriteProperties(object.properties);
    for (const Object& child : object.children) WriteObject(child);
    out_.push_back(0);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw StreamWriteError("object " + where_ + (property_.empty() ? "" : ", property " + property_) + ": " + what);
  }

  // Writes size bytes, lowest first.
  void Le(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void Type(ValueType t) { out_.push_back(static_cast<std::uint8_t>(t)); }

  void Raw(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

  void ShortString(std::string_view s, const char* what) {
    if (s.size() > 255) Fail(std::string(what) + " is longer than 255 bytes");
    out_.push_back(static_cast<std::uint8_t>(s.size()));
    Raw(s);
  }

  // A 4-byte little-endian count, limited to the int32 range.
  void Size(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) Fail("value too long");
    Le(n, 4);
  }

  // The 8, 16 and 32-bit types are range-checked before their bytes are written. Int64 and
  // Currency fall to the default and always take 8 bytes.
  void Integer(ValueType type, std::int64_t v) {
    const auto fits = [&](std::int64_t lo, std::int64_t hi) {
      if (v < lo || v > hi) Fail("integer " + std::to_string(v) + " does not fit its type");
    };
    Type(type);
    switch (type) {
      case ValueType::Int8:
        fits(INT8_MIN, INT8_MAX);
        Le(static_cast<std::uint64_t>(v), 1);
        break;
      case ValueType::Int16:
        fits(INT16_MIN, INT16_MAX);
        Le(static_cast<std::uint64_t>(v), 2);
        break;
      case ValueType::Int32:
        fits(INT32_MIN, INT32_MAX);
        Le(static_cast<std::uint64_t>(v), 4);
        break;
      default:
        Le(static_cast<std::uint64_t>(v), 8);
        break;
    }
  }

  // Child positions and item orders accept only 8, 16 or 32-bit integers, so an Int64 here fails.
  void BareInteger(const StoredInteger& v, const char* what) {
    if (v.type != ValueType::Int8 && v.type != ValueType::Int16 && v.type != ValueType::Int32)
      Fail(std::string(what) + " must be an 8, 16 or 32-bit integer");
    Integer(v.type, v.value);
  }

  void WriteProperties(const std::vector<Property>& properties) {
    for (const Property& p : properties) {
      // Set before the name is checked, so every fault in this property is labelled with it.
      property_ = p.name;
      if (p.name.empty()) Fail("a property has no name");
      ShortString(p.name, "the property name");
      WriteValue(p.value);
    }
    property_.clear();
    out_.push_back(0);
  }

  void WriteValue(const Value& v) {
    switch (v.type) {
      case ValueType::Null:
        Fail("a Null value has no stream form");
      case ValueType::Int8:
      case ValueType::Int16:
      case ValueType::Int32:
      case ValueType::Int64:
      case ValueType::Currency:
        Integer(v.type, v.integer);
        return;
      case ValueType::Extended:
        Type(v.type);
        out_.insert(out_.end(), v.extended.begin(), v.extended.end());
        return;
      case ValueType::Single:
        Type(v.type);
        Le(v.real_bits, 4);
        return;
      case ValueType::Double:
      case ValueType::Date:
        Type(v.type);
        Le(v.real_bits, 8);
        return;
      case ValueType::String:
      case ValueType::Identifier:
        Type(v.type);
        ShortString(v.text, v.type == ValueType::String ? "a short string" : "an identifier");
        return;
      case ValueType::LongString:
      case ValueType::Utf8String:
        Type(v.type);
        // The length is a 4-byte count instead of a single byte, so these texts may exceed 255
        // bytes.
        Size(v.text.size());
        Raw(v.text);
        return;
      case ValueType::WideString:
        Type(v.type);
        Size(v.wide.size());
        // The count is in UTF-16 units, and each unit takes two bytes.
        for (char16_t unit : v.wide) Le(unit, 2);
        return;
      case ValueType::Binary:
        Type(v.type);
        Size(v.binary.size());
        out_.insert(out_.end(), v.binary.begin(), v.binary.end());
        return;
      case ValueType::Set:
        Type(v.type);
        for (const std::string& member : v.set) {
          // A zero length byte ends the set, so an empty member would cut the set short; it is
          // rejected.
          if (member.empty()) Fail("a set member is empty");
          ShortString(member, "a set member");
        }
        out_.push_back(0);
        return;
      case ValueType::False:
      case ValueType::True:
      case ValueType::Nil:
        Type(v.type);
        return;
      case ValueType::List:
        Type(v.type);
        for (const Value& item : v.list) WriteValue(item);
        out_.push_back(0);
        return;
      case ValueType::Collection: {
        Type(v.type);
        const std::string owner = property_;
        // Each item is its optional order, a List type byte, and its properties ended by zero.
        // property_ is reset to the collection's name after each item.
        for (const CollectionItem& item : v.items) {
          if (item.order) BareInteger(*item.order, "a collection item's order");
          Type(ValueType::List);
          WriteProperties(item.properties);
          property_ = owner;
        }
        out_.push_back(0);
        return;
      }
    }
    Fail("unknown value type " + std::to_string(static_cast<int>(v.type)));
  }

  // Each stream starts with the TPF0 signature bytes.
  Bytes out_{'T', 'P', 'F', '0'};
  std::string where_;
  std::string property_;
};

}  // namespace

// A new Writer per call. The first fault throws StreamWriteError, and no partial stream is
// returned.
Bytes WriteComponentStream(const Object& root) {
  Writer writer;
  writer.WriteObject(root);
  return writer.Take();
}

}  // namespace brevlin::skin
