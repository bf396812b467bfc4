/*
 * Parses the binary component stream into the Object tree with one cursor-based Reader. ReadStream
 * checks the signature, then ReadHeader and ReadBody recurse through the objects, and
 * ReadProperties and ReadValue read each property's typed value. Every read of stream bytes first
 * checks the bytes left through Need, so a short stream raises StreamError at the current offset
 * instead of reading past the end. CountNode and Enter apply the node and depth limits as the tree
 * grows. ReadComponentStream lets the error propagate, while ReadComponentStreamPartial catches it
 * and returns the tree as far as it was filled.
 */
#include "ui/skin/stream_reader.h"

#include <bit>
#include <cstring>

namespace brevlin::skin {

StreamError::StreamError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at offset " + std::to_string(offset)), offset_(offset) {}

namespace {

// The upper nibble 0xF marks a prefix byte, and its lower nibble carries the three flags below.
constexpr std::uint8_t kPrefixMark = 0xF0;
constexpr std::uint8_t kFlagInherited = 1;
constexpr std::uint8_t kFlagChildPos = 2;
constexpr std::uint8_t kFlagInline = 4;

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, const StreamLimits& limits) : bytes_(bytes), limits_(limits) {}

  void ReadStream(Object& root) {
    if (bytes_.size() < 4 || std::memcmp(bytes_.data(), "TPF0", 4) != 0) Fail("no TPF0 signature");
    pos_ = 4;
    ReadHeader(root, 1);
    ReadBody(root, 1);
    if (pos_ != bytes_.size()) Fail("bytes after the root object");
  }

  std::size_t pos() const { return pos_; }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw StreamError(what, pos_); }

  // Compares n with the bytes left rather than adding n to pos_, so a huge n cannot overflow the
  // sum; pos_ never passes the end because every advance is checked first.
  void Need(std::size_t n) const {
    if (bytes_.size() - pos_ < n) Fail("stream ends inside a value");
  }

  std::uint8_t Byte() {
    Need(1);
    return bytes_[pos_++];
  }

  std::uint8_t PeekByte() const {
    Need(1);
    return bytes_[pos_];
  }

  std::uint64_t Unsigned(int size) {
    Need(static_cast<std::size_t>(size));
    std::uint64_t v = 0;
    // Little-endian: byte i fills bits 8i to 8i+7.
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(size);
    return v;
  }

  std::int64_t Signed(int size) {
    const std::uint64_t v = Unsigned(size);
    const int unused = 64 - 8 * size;
    // Sign-extends through the top bit: for size 2, 0xFFFE shifted left by 48 and arithmetically
    // right by 48 gives -2.
    return static_cast<std::int64_t>(v << unused) >> unused;
  }

  void CountNode() {
    if (++nodes_ > limits_.max_nodes) Fail("more than " + std::to_string(limits_.max_nodes) + " entries");
  }

  void Enter(std::size_t depth) const {
    if (depth > limits_.max_depth) Fail("nested deeper than " + std::to_string(limits_.max_depth));
  }

  // An int32 size, checked against the limit and the bytes that are left.
  std::size_t Size(std::size_t unit) {
    const std::size_t at = pos_;
    const std::int64_t n = Signed(4);
    if (n < 0) throw StreamError("negative size " + std::to_string(n), at);
    // n is at most INT32_MAX and unit is 1 or 2, so the product fits in 64 bits. Both the limit
    // and the bytes left are checked before the caller allocates anything; for example, 3 wide
    // units need 6 bytes.
    const auto bytes = static_cast<std::uint64_t>(n) * unit;
    if (bytes > limits_.max_value_bytes)
      throw StreamError("value of " + std::to_string(bytes) + " bytes is over the limit", at);
    Need(static_cast<std::size_t>(bytes));
    return static_cast<std::size_t>(n);
  }

  std::string Raw(std::size_t n) {
    Need(n);
    std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return out;
  }

  std::string ShortString() { return Raw(Byte()); }

  StoredInteger BareInteger(const char* what) {
    const auto type = static_cast<ValueType>(Byte());
    switch (type) {
      case ValueType::Int8:
        return {type, Signed(1)};
      case ValueType::Int16:
        return {type, Signed(2)};
      case ValueType::Int32:
        return {type, Signed(4)};
      default:
        // Steps back onto the type byte so the reported offset points at it.
        --pos_;
        Fail(std::string(what) + " is not an integer");
    }
  }

  // Prefix, class name and object name: a partial read keeps an object only once these
  // are read (a component is created from its class and name).
  void ReadHeader(Object& object, std::size_t depth) {
    Enter(depth);
    CountNode();
    // Only peeks, so when no prefix is present the byte is left to be read as the class name's
    // length.
    if ((PeekByte() & 0xF0) == kPrefixMark) {
      const std::uint8_t flags = Byte() & 0x0F;
      // Writers leave the prefix out when no flag is set; a bare one would not survive a
      // write, so it counts as damage like an unknown flag.
      if (flags == 0 || (flags & ~(kFlagInherited | kFlagChildPos | kFlagInline))) {
        --pos_;
        Fail("bad object flags");
      }
      object.inherited = flags & kFlagInherited;
      object.inline_object = flags & kFlagInline;
      // The child position follows the flags byte and comes before the class name.
      if (flags & kFlagChildPos) object.child_pos = BareInteger("the child position");
    }
    object.class_name = ShortString();
    // The class name must not be empty, but the object name may be.
    if (object.class_name.empty()) Fail("object without a class name");
    object.name = ShortString();
  }

  void ReadBody(Object& object, std::size_t depth) {
    ReadProperties(object.properties, depth);
    // A zero byte ends the child list. The child's header is read before it is pushed, so a child
    // whose header fails never enters the tree. Once pushed, the properties it reads stay even if
    // its body fails later.
    while (PeekByte() != 0) {
      Object child;
      ReadHeader(child, depth + 1);
      object.children.push_back(std::move(child));
      ReadBody(object.children.back(), depth + 1);
    }
    // Skips the terminating zero that PeekByte already confirmed.
    ++pos_;
  }

  void ReadProperties(std::vector<Property>& properties, std::size_t depth) {
    while (PeekByte() != 0) {
      CountNode();
      properties.emplace_back();
      Property& property = properties.back();
      try {
        property.name = ShortString();
        // ReadValue would also reject a Null type, but failing here puts the property's name in
        // the message.
        if (PeekByte() == static_cast<std::uint8_t>(ValueType::Null))
          Fail("property " + property.name + " has no value");
        ReadValue(property.value, depth);
      } catch (const StreamError&) {
        // A partial read keeps whole properties only: half a value would be applied as
        // a wrong one.
        properties.pop_back();
        throw;
      }
    }
    ++pos_;
  }

  void ReadValue(Value& value, std::size_t depth) {
    CountNode();
    const std::size_t at = pos_;
    const std::uint8_t type_byte = Byte();
    // Types above kLastValueType are rejected before the cast, so the switch only sees known
    // types.
    if (type_byte > kLastValueType) throw StreamError("unknown value type " + std::to_string(type_byte), at);
    value.type = static_cast<ValueType>(type_byte);
    switch (value.type) {
      case ValueType::Null:
        throw StreamError("a value is missing", at);
      case ValueType::List:
        // A list counts as one more level of nesting, and each element is a full value read
        // recursively.
        Enter(depth + 1);
        while (PeekByte() != 0) {
          value.list.emplace_back();
          ReadValue(value.list.back(), depth + 1);
        }
        ++pos_;
        break;
      case ValueType::Int8:
        value.integer = Signed(1);
        break;
      case ValueType::Int16:
        value.integer = Signed(2);
        break;
      case ValueType::Int32:
        value.integer = Signed(4);
        break;
      case ValueType::Int64:
      case ValueType::Currency:
        value.integer = Signed(8);
        break;
      case ValueType::Extended:
        // Extended values are kept as their 10 raw bytes without conversion, and Single, Double
        // and Date keep their bit patterns.
        Need(10);
        std::memcpy(value.extended.data(), bytes_.data() + pos_, 10);
        pos_ += 10;
        break;
      case ValueType::Single:
        value.real_bits = Unsigned(4);
        break;
      case ValueType::Double:
      case ValueType::Date:
        value.real_bits = Unsigned(8);
        break;
      case ValueType::String:
      case ValueType::Identifier:
        value.text = ShortString();
        break;
      case ValueType::LongString:
      case ValueType::Utf8String:
        value.text = Raw(Size(1));
        break;
      case ValueType::WideString: {
        const std::size_t units = Size(2);
        value.wide.resize(units);
        for (std::size_t i = 0; i < units; ++i) value.wide[i] = static_cast<char16_t>(Unsigned(2));
        break;
      }
      case ValueType::Binary: {
        const std::size_t n = Size(1);
        // Size has already checked that n bytes remain, so both iterators lie within the span.
        value.binary.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                            bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        break;
      }
      case ValueType::Set:
        // Set members are short strings ended by an empty one, so an empty member can never be
        // stored.
        while (true) {
          std::string member = ShortString();
          if (member.empty()) break;
          CountNode();
          value.set.push_back(std::move(member));
        }
        break;
      case ValueType::False:
      case ValueType::True:
      case ValueType::Nil:
        break;
      case ValueType::Collection:
        Enter(depth + 1);
        while (PeekByte() != 0) {
          CountNode();
          value.items.emplace_back();
          CollectionItem& item = value.items.back();
          // A collection item's order is optional: it is present only when the next byte is not
          // the List marker.
          if (PeekByte() != static_cast<std::uint8_t>(ValueType::List))
            item.order = BareInteger("a collection item's order");
          if (Byte() != static_cast<std::uint8_t>(ValueType::List)) {
            --pos_;
            Fail("collection item does not start with a list");
          }
          ReadProperties(item.properties, depth + 1);
        }
        ++pos_;
        break;
    }
  }

  std::span<const std::uint8_t> bytes_;
  const StreamLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t nodes_ = 0;
};

}  // namespace

Object ReadComponentStream(std::span<const std::uint8_t> stream, const StreamLimits& limits) {
  Object root;
  // The Reader holds a reference to limits and lives only for this call.
  Reader(stream, limits).ReadStream(root);
  return root;
}

PartialRead ReadComponentStreamPartial(std::span<const std::uint8_t> stream, const StreamLimits& limits) {
  PartialRead out;
  try {
    // out.root is filled in place, so everything read before the throw stays in it; complete is
    // set only when no error was thrown.
    Reader(stream, limits).ReadStream(out.root);
    out.complete = true;
  } catch (const StreamError& e) {
    // The message already carries the offset through the StreamError constructor. Only StreamError
    // is caught here.
    out.error = e.what();
  }
  return out;
}

}  // namespace brevlin::skin
