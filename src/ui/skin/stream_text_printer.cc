/*
 * Turns an Object tree into the text form that the parser in this program reads back, trying to
 * keep each stored type. A value whose type the parser would choose on its own is written bare;
 * any other is wrapped in a cast such as Int16(...), and a real with no finite decimal is written
 * as its stored bytes in braces. Quoter spells quoted texts as quoted runs and #n codes, fed with
 * UTF-8, code page bytes or UTF-16 by the helpers. Printer appends everything to one string, two
 * spaces per level, with properties before child objects.
 */
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/codepage.h"
#include "ui/skin/stream_text.h"
#include "ui/skin/stream_text_names.h"
#include "ui/skin/text_units.h"

namespace brevlin::skin {

namespace {

// How the characters of a quoted text are spelled.
class Quoter {
 public:
  // Control characters and DEL go out as codes, so a tab between a and b gives 'a'#9'b'. A quote
  // is opened only when a printable character arrives, and a quote character is doubled.
  void Char(std::string_view utf8, char32_t code) {
    if (code < 0x20 || code == 0x7F) return Code(code);
    if (!open_) out_ += '\'';
    open_ = true;
    if (code == '\'') out_ += '\'';
    out_ += utf8;
  }
  // Closes any open quote first. The code is always written in decimal.
  void Code(std::uint32_t code) {
    if (open_) out_ += '\'';
    open_ = false;
    out_ += '#' + std::to_string(code);
  }
  std::string Take() {
    if (open_) out_ += '\'';
    // An empty text still needs a token that the lexer reads as a quoted text.
    if (out_.empty()) out_ = "''";
    return std::move(out_);
  }

 private:
  std::string out_;
  bool open_ = false;
};

// Valid UTF-8 characters as text, any other byte as #n (the byte).
std::string QuoteUtf8Bytes(std::string_view bytes) {
  Quoter q;
  for (std::size_t i = 0; i < bytes.size();) {
    if (const auto c = DecodeUtf8(bytes, i)) {
      q.Char(bytes.substr(i, c->length), c->code);
      i += c->length;
    } else {
      q.Code(static_cast<unsigned char>(bytes[i++]));
    }
  }
  return q.Take();
}

// 8-bit text: decoded from code page 936 when it comes back exactly, else bytes as #n.
std::string QuoteAnsiBytes(std::string_view bytes) {
  // Text goes through the code page only when converting it to UTF-8 and back gives the same
  // bytes. Otherwise ASCII stays as text and each high byte becomes #n, which a String or
  // LongString cast reads back as that byte.
  if (!IsAscii(bytes)) {
    const auto utf8 = platform::AnsiToUtf8Exact(bytes);
    if (utf8 && platform::Utf8ToAnsiExact(*utf8) == std::string(bytes)) return QuoteUtf8Bytes(*utf8);
    Quoter q;
    for (char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80)
        q.Char(std::string_view(&c, 1), b);
      else
        q.Code(b);
    }
    return q.Take();
  }
  return QuoteUtf8Bytes(bytes);
}

// UTF-16 units as text; a lone surrogate as #n (the unit).
std::string QuoteWide(std::u16string_view units) {
  Quoter q;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    // A high surrogate followed by a low one is combined, so D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      const char32_t code = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      std::string utf8;
      AppendUtf8(utf8, code);
      q.Char(utf8, code);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      q.Code(u);
    } else {
      std::string utf8;
      AppendUtf8(utf8, u);
      q.Char(utf8, u);
    }
  }
  return q.Take();
}

// The parser makes a bare quoted text wide exactly when a unit is 0x80 or above, so this test
// decides whether a WideString needs its cast.
bool HasNonAsciiUnit(std::u16string_view units) {
  for (char16_t u : units)
    if (u >= 0x80) return true;
  return false;
}

// Uppercase digits, high nibble first, matching the parser's HexBytes.
std::string Hex(const std::uint8_t* data, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// The stored little-endian bytes of a real, in braces.
std::string StoredBits(std::uint64_t bits, std::size_t size) {
  std::uint8_t raw[8];
  // Low byte first, so the parser's LittleEndian gives the same bits back.
  for (std::size_t i = 0; i < size; ++i) raw[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return "{" + Hex(raw, size) + "}";
}

std::string Cast(ValueType type, const std::string& inner) { return std::string(CastName(type)) + "(" + inner + ")"; }

// The shortest decimal that reads back to the same number, always with a '.' or an 'e'.
template <class Real>
std::string Decimal(Real v) {
  char buf[64];
  // Plain to_chars writes the shortest text that reads back to the same value. Adding ".0" turns 3
  // into 3.0, so the parser reads a real, not an integer.
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::string s(buf, end);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The stored integer is the amount times 10000, so -15000 prints as -1.5000. The magnitude is
// negated in unsigned form, so the smallest int64 also prints.
std::string CurrencyText(std::int64_t v) {
  const bool negative = v < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char frac[8];
  std::snprintf(frac, sizeof frac, "%04u", static_cast<unsigned>(magnitude % 10000));
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + frac;
}

// A quoted name is read back by the parser as UTF-8 bytes, which QuoteUtf8Bytes keeps.
std::string Name(std::string_view bytes) { return IsWord(bytes) ? std::string(bytes) : QuoteUtf8Bytes(bytes); }

class Printer {
 public:
  std::string Take() { return std::move(out_); }

  // inherited and inline replace object, and both may appear together. Properties come before
  // children because the parser rejects a property after a child.
  void PrintObject(const Object& o, int indent) {
    Indent(indent);
    if (o.inherited) out_ += "inherited ";
    if (o.inline_object) out_ += "inline ";
    if (!o.inherited && !o.inline_object) out_ += "object ";
    if (!o.name.empty()) out_ += Name(o.name) + ": ";
    out_ += Name(o.class_name);
    if (o.child_pos) out_ += " [" + Integer(*o.child_pos) + "]";
    out_ += '\n';
    PrintProperties(o.properties, indent + 1);
    for (const Object& child : o.children) PrintObject(child, indent + 1);
    Indent(indent);
    out_ += "end\n";
  }

 private:
  void Indent(int indent) { out_.append(static_cast<std::size_t>(indent) * 2, ' '); }

  void PrintProperties(const std::vector<Property>& properties, int indent) {
    for (const Property& p : properties) {
      Indent(indent);
      out_ += Name(p.name) + " = ";
      PrintValue(p.value, indent);
      out_ += '\n';
    }
  }

  static std::string Integer(const StoredInteger& v) {
    const std::string digits = std::to_string(v.value);
    // A value is written bare only when its stored type is the smallest type for it; otherwise it
    // goes in a cast so that the stored width survives.
    return StoredInteger::Smallest(v.value).type == v.type ? digits : Cast(v.type, digits);
  }

  void PrintValue(const Value& v, int indent) {
    switch (v.type) {
      case ValueType::Int8:
      case ValueType::Int16:
      case ValueType::Int32:
      case ValueType::Int64:
        out_ += Integer({v.type, v.integer});
        return;
      case ValueType::Extended:
        // A decimal is used only for an Extended that holds a finite double. Otherwise all ten
        // bytes go in braces, and the parser copies them back unchanged.
        if (ExtendedIsDouble(v.extended) && std::isfinite(ExtendedToDouble(v.extended)))
          out_ += Decimal(ExtendedToDouble(v.extended));
        else
          out_ += Cast(v.type, "{" + Hex(v.extended.data(), v.extended.size()) + "}");
        return;
      case ValueType::Single: {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(v.real_bits));
        if (std::isfinite(f)) return void(out_ += Cast(v.type, Decimal(f)));
        out_ += Cast(v.type, StoredBits(v.real_bits, 4));
        return;
      }
      case ValueType::Double:
      case ValueType::Date: {
        const double d = std::bit_cast<double>(v.real_bits);
        if (std::isfinite(d)) return void(out_ += Cast(v.type, Decimal(d)));
        out_ += Cast(v.type, StoredBits(v.real_bits, 8));
        return;
      }
      case ValueType::Currency:
        out_ += Cast(v.type, CurrencyText(v.integer));
        return;
      case ValueType::String:
      case ValueType::LongString: {
        // Plain ASCII text goes back to the same type by its length.
        const bool plain = IsAscii(v.text) && (v.text.size() <= 255) == (v.type == ValueType::String);
        out_ += plain ? QuoteUtf8Bytes(v.text) : Cast(v.type, QuoteAnsiBytes(v.text));
        return;
      }
      case ValueType::Utf8String:
        out_ += Cast(v.type, QuoteUtf8Bytes(v.text));
        return;
      case ValueType::WideString:
        out_ += HasNonAsciiUnit(v.wide) ? QuoteWide(v.wide) : Cast(v.type, QuoteWide(v.wide));
        return;
      case ValueType::Identifier:
        // True, False and nil stay cast, because written bare they would read back as values, not
        // identifiers.
        out_ += IsWord(v.text) && !IsValueKeyword(v.text) ? v.text : Cast(v.type, QuoteUtf8Bytes(v.text));
        return;
      case ValueType::False:
        out_ += "False";
        return;
      case ValueType::True:
        out_ += "True";
        return;
      case ValueType::Nil:
        out_ += "nil";
        return;
      case ValueType::Binary:
        PrintBinary(v.binary, indent);
        return;
      case ValueType::Set: {
        out_ += '[';
        for (std::size_t i = 0; i < v.set.size(); ++i) out_ += (i ? ", " : "") + Name(v.set[i]);
        out_ += ']';
        return;
      }
      // Each item goes on its own line, one level deeper. The parser needs only blanks between
      // items.
      case ValueType::List:
        out_ += '(';
        for (const Value& item : v.list) {
          out_ += '\n';
          Indent(indent + 1);
          PrintValue(item, indent + 1);
        }
        out_ += ')';
        return;
      case ValueType::Collection:
        out_ += '<';
        // Each item is written as item, its optional [order], its properties two levels in, and
        // then end.
        for (const CollectionItem& item : v.items) {
          out_ += '\n';
          Indent(indent + 1);
          out_ += "item";
          if (item.order) out_ += " [" + Integer(*item.order) + "]";
          out_ += '\n';
          PrintProperties(item.properties, indent + 2);
          Indent(indent + 1);
          out_ += "end";
        }
        out_ += '>';
        return;
      case ValueType::Null:
        break;
    }
    // Reached by Null and by any type the switch does not list.
    throw std::invalid_argument("a Null value has no text form");
  }

  // Up to 32 bytes go inline. A longer block is split into lines of 32 bytes (64 digits), which
  // works because the lexer drops blanks inside braces.
  void PrintBinary(const std::vector<std::uint8_t>& data, int indent) {
    constexpr std::size_t kBytesPerLine = 32;
    out_ += '{';
    for (std::size_t i = 0; i < data.size(); i += kBytesPerLine) {
      if (data.size() > kBytesPerLine) {
        out_ += '\n';
        Indent(indent + 1);
      }
      out_ += Hex(data.data() + i, std::min(kBytesPerLine, data.size() - i));
    }
    out_ += '}';
  }

  std::string out_;
};

}  // namespace

std::string PrintComponentText(const Object& root) {
  Printer printer;
  printer.PrintObject(root, 0);
  return printer.Take();
}

}  // namespace brevlin::skin
