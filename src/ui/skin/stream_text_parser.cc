/*
 * Turns the text form of a component tree back into an Object. A Lexer cuts the characters into
 * words, numbers, quoted texts, hex blocks and one-character symbols. A recursive-descent Parser
 * reads those tokens with one token of lookahead. A lexing fault is not thrown at once: it is
 * parked as an Error token and thrown only when the parser moves onto it, so the message can name
 * the object and property being read. Each finished property goes through the optional hook, and
 * nesting is capped so that deep input fails instead of exhausting the stack.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/codepage.h"
#include "ui/skin/stream_text.h"
#include "ui/skin/stream_text_names.h"
#include "ui/skin/text_units.h"

namespace brevlin::skin {

namespace {

// Nest fails above this depth. Each child object adds one level, and each property value and list
// item adds one more. BareInteger passes exactly this value, so its own parse still passes the
// check.
constexpr std::size_t kMaxNesting = 64;

// Error carries a deferred lexing fault in its text. End is also the kind of a default-built
// Token, so the lexer can return a fresh token unchanged at the end of the input.
enum class Tok { End, Word, Number, String, Binary, Symbol, Error };

// One piece of a quoted text: characters as written (UTF-8), or a #n code.
struct Piece {
  // When true, code holds the number written after # and text is empty. Otherwise text holds the
  // characters between the quotes, with doubled quotes already collapsed.
  bool is_code = false;
  std::string text;
  std::uint32_t code = 0;
};

// line is the line where the token itself starts, counted after the blanks before it are skipped.
struct Token {
  Tok kind = Tok::End;
  std::string text;           // Word, Number, Symbol, Error; Binary: the hex digits
  std::vector<Piece> pieces;  // String
  std::size_t line = 1;
  bool glued = false;  // no blank before it
};

// Holds a view of the text, so the text must outlive the Lexer. line_ counts '\n' characters,
// starting from 1.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {
    // Skips a UTF-8 byte order mark (three bytes) so that it is not read as symbols.
    if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
  }

  // Returns one token per call. Once the input is used up, every further call returns an End
  // token.
  Token Next() {
    const std::size_t before = i_;
    SkipBlanks();
    Token t;
    // This is true when no blank was skipped, which is also the case for a first token at the very
    // start of the text.
    t.glued = i_ == before;
    t.line = line_;
    if (i_ >= s_.size()) return t;
    const char c = s_[i_];
    // Dots belong to the word, so a dotted name such as Font.Style is one token; IsLetter also
    // admits '_'.
    if (IsLetter(c)) {
      t.kind = Tok::Word;
      while (i_ < s_.size() && (IsLetter(s_[i_]) || IsDigit(s_[i_]) || s_[i_] == '.')) t.text += s_[i_++];
    } else if (IsDigit(c) || c == '$' ||
               (c == '-' && i_ + 1 < s_.size() && (IsDigit(s_[i_ + 1]) || s_[i_ + 1] == '$'))) {
      // A '-' starts a number only when a digit or '$' follows it; otherwise it becomes a Symbol.
      // Letters stay in the number token, so 12px is one token that later fails as a bad integer.
      t.kind = Tok::Number;
      t.text += s_[i_++];
      while (i_ < s_.size()) {
        const char d = s_[i_];
        // A sign joins a decimal only right after e or E, so 1.5e-3 is one token. In $1E-2 the '$'
        // marks hex, E is just a digit, and the '-' ends the number.
        const bool exponent_sign = (d == '+' || d == '-') && (t.text.back() == 'e' || t.text.back() == 'E') &&
                                   t.text.find('$') == std::string::npos;
        if (!(IsLetter(d) || IsDigit(d) || d == '.' || exponent_sign)) break;
        t.text += s_[i_++];
      }
    } else if (c == '\'' || c == '#') {
      t.kind = Tok::String;
      ReadString(t);
    } else if (c == '{') {
      // Only hex digits are kept, and blanks and line breaks are dropped, so a block may span
      // lines. line_ still advances for each newline so that later tokens report the right line.
      t.kind = Tok::Binary;
      ++i_;
      while (true) {
        // Reports the line where the block opened, not the line where the input ran out.
        if (i_ >= s_.size()) Fail("binary value without its closing }", t.line);
        const char d = s_[i_++];
        if (d == '}') break;
        if (d == '\n') ++line_;
        if (IsHex(d))
          t.text += d;
        else if (d != ' ' && d != '\t' && d != '\r' && d != '\n')
          Fail(std::string("'") + d + "' in a binary value", line_);
      }
    } else {
      // Any other single character becomes a symbol, stray bytes included.
      t.kind = Tok::Symbol;
      t.text = std::string(1, s_[i_++]);
    }
    return t;
  }

  // A fault in the characters; the parser reports it with its object and property once
  // it reaches the token.
  struct LexError {
    std::string what;
    std::size_t line;
  };
  // Thrown only inside Next, and caught by Parser::Advance, which turns it into an Error token.
  [[noreturn]] static void Fail(const std::string& what, std::size_t line) { throw LexError{what, line}; }

  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

 private:
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
      if (s_[i_] == '\n') ++line_;
      ++i_;
    }
  }

  // 'text' and #n pieces written next to each other make one text.
  void ReadString(Token& t) {
    // Pieces must touch with no blank between them, so 'a'#13#10'b' gives four pieces in one
    // token.
    while (i_ < s_.size() && (s_[i_] == '\'' || s_[i_] == '#')) {
      if (s_[i_] == '#') {
        ++i_;
        // A '$' makes the code hexadecimal, so #$41 and #65 give the same code.
        const bool hex = i_ < s_.size() && s_[i_] == '$';
        if (hex) ++i_;
        const std::size_t start = i_;
        while (i_ < s_.size() && (hex ? IsHex(s_[i_]) : IsDigit(s_[i_]))) ++i_;
        std::uint32_t code = 0;
        const auto r = std::from_chars(s_.data() + start, s_.data() + i_, code, hex ? 16 : 10);
        // Fails on missing digits, on a value too large for 32 bits, or on a value above 0x10FFFF,
        // the largest Unicode code point.
        if (start == i_ || r.ec != std::errc() || code > 0x10FFFF) Fail("bad character code after #", line_);
        t.pieces.push_back({true, {}, code});
      } else {
        ++i_;
        Piece piece;
        while (true) {
          // A quoted text cannot cross a line break. The fault names the line where the token
          // began.
          if (i_ >= s_.size() || s_[i_] == '\n' || s_[i_] == '\r') Fail("text without its closing quote", t.line);
          if (s_[i_] == '\'') {
            // A doubled quote inside a text is one quote character, so 'it''s' reads as it's.
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
              piece.text += '\'';
              i_ += 2;
              continue;
            }
            ++i_;
            break;
          }
          piece.text += s_[i_++];
        }
        t.pieces.push_back(std::move(piece));
      }
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
};

// Keeps two tokens, cur_ and next_. Lookahead at next_ decides whether a word is a cast, a
// property named like a keyword, or an object's name.
class Parser {
 public:
  // hook_ is kept by reference, so the hook must outlive the Parser.
  Parser(std::string_view text, const PropertyHook& hook) : lexer_(text), hook_(hook) {
    // The first Advance only fills next_, and the second moves that token into cur_.
    Advance();
    Advance();
  }

  // The text must start with object, inherited or inline, and only End may follow the root's end.
  Object ParseRoot() {
    Object root;
    if (cur_.kind != Tok::Word || !IsObjectKeyword(cur_.text)) Fail("the text must begin with `object`");
    ParseObject(root, 1);
    if (cur_.kind != Tok::End) Fail("text after the root object's end");
    return root;
  }

 private:
  // After the lexer throws, next_ holds the Error token, and the lexer is not called again. The
  // next Advance moves that token into cur_ and fails with its text at its line.
  void Advance() {
    cur_ = std::move(next_);
    if (cur_.kind == Tok::Error) Fail(cur_.text);
    try {
      next_ = lexer_.Next();
    } catch (const Lexer::LexError& e) {
      next_ = Token{Tok::Error, e.what, {}, e.line, false};
    }
  }

  [[noreturn]] void FailAt(std::size_t line, const std::string& what) const {
    std::string where;
    if (!object_.empty()) where += "object " + object_ + ", ";
    if (!property_.empty()) where += "property " + property_ + ", ";
    const std::string message = "line " + std::to_string(line) + ": " + where + what;
    throw TextFormError(message, line);
  }
  [[noreturn]] void Fail(const std::string& what) const { FailAt(cur_.line, what); }
  // A fault in the value that began at value_line_ (its tokens are consumed by now).
  [[noreturn]] void FailValue(const std::string& what) const { FailAt(value_line_, what); }

  // Reading text[0] is enough because a Symbol token always holds exactly one character.
  bool IsSymbol(char c) const { return cur_.kind == Tok::Symbol && cur_.text[0] == c; }
  void Expect(char c) {
    if (!IsSymbol(c)) Fail(std::string("expected '") + c + "'");
    Advance();
  }
  // Keywords may be property names. end = 3 is a property, so the check looks at whether '='
  // follows.
  bool IsWordNotFollowedByEquals(std::string_view w) const {
    return cur_.kind == Tok::Word && SameText(cur_.text, w) && !(next_.kind == Tok::Symbol && next_.text == "=");
  }

  void Nest(std::size_t depth) const {
    if (depth > kMaxNesting) Fail("nested deeper than " + std::to_string(kMaxNesting));
  }

  // A bare word or a quoted text in byte form (names, set members).
  std::string Name(const char* what) {
    if (cur_.kind == Tok::Word) {
      std::string out = cur_.text;
      Advance();
      return out;
    }
    if (cur_.kind == Tok::String) return Bytes8(ValueType::Utf8String);
    Fail(std::string("expected ") + what);
  }

  // Saves object_ and restores it at the end, so faults after a child object name the parent
  // again.
  void ParseObject(Object& o, std::size_t depth) {
    Nest(depth);
    const std::string outer = object_;
    bool keyword = false;
    // A keyword followed by ':' is an object name, not a keyword. In object inline: TFrame, the
    // loop takes only object, and inline becomes the name.
    while (cur_.kind == Tok::Word && IsObjectKeyword(cur_.text) && !(next_.kind == Tok::Symbol && next_.text == ":")) {
      if (SameText(cur_.text, "inherited")) o.inherited = true;
      if (SameText(cur_.text, "inline")) o.inline_object = true;
      keyword = true;
      Advance();
    }
    if (!keyword) Fail("expected `object`");
    // The first name is the class unless ':' follows it. In object Button1: TButton, Button1 is
    // the name and TButton the class.
    std::string first = Name("a class name");
    if (IsSymbol(':')) {
      Advance();
      o.name = std::move(first);
      o.class_name = Name("a class name");
    } else {
      o.class_name = std::move(first);
    }
    object_ = o.name.empty() ? o.class_name : o.name;
    // An optional [n] after the class is the child position. It is read by BareInteger, so a typed
    // form such as [Int16(3)] keeps its type.
    if (IsSymbol('[')) {
      Advance();
      o.child_pos = BareInteger();
      Expect(']');
    }
    while (true) {
      if (cur_.kind == Tok::End) Fail("object without its `end`");
      if (IsWordNotFollowedByEquals("end")) {
        Advance();
        break;
      }
      if (cur_.kind == Tok::Word && IsObjectKeyword(cur_.text) && !(next_.kind == Tok::Symbol && next_.text == "=")) {
        o.children.emplace_back();
        ParseObject(o.children.back(), depth + 1);
        continue;
      }
      // All properties must come before the first child object. The printer writes them in this
      // order.
      if (!o.children.empty()) Fail("a property after a child object");
      o.properties.push_back(ParseProperty(depth));
    }
    object_ = outer;
  }

  // property_ is cleared first, so a fault in the name is not labelled with the previous property.
  // line is kept so that hook faults point at the line where the property starts.
  Property ParseProperty(std::size_t depth) {
    Property p;
    property_.clear();
    const std::size_t line = cur_.line;
    p.name = Name("a property name");
    property_ = p.name;
    Expect('=');
    p.value = ParseValue(depth + 1);
    // A TextFormError from the hook passes through unchanged. Any other std::exception becomes a
    // text form fault at the property's line, still labelled with this object and property.
    if (hook_) {
      try {
        hook_(p);
      } catch (const TextFormError&) {
        throw;
      } catch (const std::exception& e) {
        FailAt(line, e.what());
      }
    }
    // Cleared so that faults between properties, such as a missing end, do not name the last
    // property.
    property_.clear();
    return p;
  }

  // Parses a whole value at the maximum depth. A number or an integer cast passes, while a list
  // fails the nesting check at its first item, and any other value fails as not an integer.
  StoredInteger BareInteger() {
    const Value v = ParseValue(kMaxNesting);
    if (!v.IsInteger()) Fail("expected an integer");
    return {v.type, v.integer};
  }

  Value ParseValue(std::size_t depth) {
    Nest(depth);
    value_line_ = cur_.line;
    switch (cur_.kind) {
      case Tok::Number:
        return Number();
      case Tok::String:
        return DefaultString();
      case Tok::Binary:
        return Value::Bytes(HexBytes());
      case Tok::Word: {
        const std::string word = cur_.text;
        // A word is a cast only when it names one and a '(' touches it with no blank. Otherwise
        // the word, even a cast name, is read as a keyword value or an identifier.
        if (next_.kind == Tok::Symbol && next_.text == "(" && next_.glued) {
          if (const auto type = CastType(word)) {
            Advance();
            Advance();
            Value v = CastValue(*type);
            Expect(')');
            return v;
          }
        }
        Advance();
        if (SameText(word, "True")) return Value::Bool(true);
        if (SameText(word, "False")) return Value::Bool(false);
        if (SameText(word, "nil")) return Value::NilValue();
        return Value::Ident(word);
      }
      case Tok::Symbol:
        break;
      case Tok::End:
      case Tok::Error:
        // End here means the text stops where a property's value or a list item should begin.
        Fail("the text ends where a value should be");
    }
    // Members are separated by commas, as in [fsBold, fsItalic]. [] gives an empty set, while [a,]
    // and [''] both fail.
    if (IsSymbol('[')) {
      Advance();
      std::vector<std::string> members;
      while (!IsSymbol(']')) {
        if (!members.empty()) Expect(',');
        members.push_back(Name("a set member"));
        if (members.back().empty()) Fail("an empty set member");
      }
      Advance();
      return Value::Set(std::move(members));
    }
    // List items are separated only by blanks, as in (1 2 3), and each item is one level deeper.
    if (IsSymbol('(')) {
      Advance();
      std::vector<Value> values;
      while (!IsSymbol(')')) values.push_back(ParseValue(depth + 1));
      Advance();
      return Value::List(std::move(values));
    }
    // Reads items of the form item [n] name = value ... end, up to '>'. ParseProperty clears
    // property_, so it is reset to the collection's own property after each item property, to keep
    // that name in fault messages.
    if (IsSymbol('<')) {
      Advance();
      std::vector<CollectionItem> items;
      const std::string owner = property_;
      while (!IsSymbol('>')) {
        if (!(cur_.kind == Tok::Word && SameText(cur_.text, "item"))) Fail("expected `item` or '>'");
        Advance();
        CollectionItem item;
        if (IsSymbol('[')) {
          Advance();
          item.order = BareInteger();
          Expect(']');
        }
        while (!IsWordNotFollowedByEquals("end")) {
          if (cur_.kind == Tok::End) Fail("collection item without its `end`");
          item.properties.push_back(ParseProperty(depth));
          property_ = owner;
        }
        Advance();
        items.push_back(std::move(item));
      }
      Advance();
      return Value::Collection(std::move(items));
    }
    Fail("unexpected '" + cur_.text + "'");
  }

  // Each pair of digits gives one byte, high digit first, so {0AFF} gives 10 and 255. The lexer
  // kept only hex digits, so each pair converts.
  std::vector<std::uint8_t> HexBytes() {
    const std::string& hex = cur_.text;
    if (hex.size() % 2) FailValue("a binary value with an odd number of hex digits");
    std::vector<std::uint8_t> out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
      std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, out[i], 16);
    Advance();
    return out;
  }

  // Texts joined with '+' (a long text split over lines).
  std::vector<Piece> StringPieces() {
    if (cur_.kind != Tok::String) Fail("expected a quoted text");
    // The pieces are moved out before Advance overwrites cur_. Only quoted texts may follow a '+'.
    std::vector<Piece> pieces = std::move(cur_.pieces);
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (cur_.kind != Tok::String) Fail("expected a quoted text after '+'");
      for (Piece& p : cur_.pieces) pieces.push_back(std::move(p));
      Advance();
    }
    return pieces;
  }

  // Each text piece is decoded from UTF-8 and written as UTF-16; each #n code is added as its code
  // point.
  std::u16string WideText(const std::vector<Piece>& pieces) {
    std::u16string out;
    for (const Piece& p : pieces) {
      if (p.is_code) {
        AppendUtf16(out, p.code);  // a code of a surrogate stays one unit
        continue;
      }
      for (std::size_t i = 0; i < p.text.size();) {
        const auto c = DecodeUtf8(p.text, i);
        if (!c) FailValue("the text is not UTF-8");
        AppendUtf16(out, c->code);
        i += c->length;
      }
    }
    return out;
  }

  // Picks the type of an untyped quoted text. Any non-ASCII character or any code of 0x80 or above
  // makes a WideString. Otherwise the result is bytes: String up to 255 bytes, LongString above,
  // so 'abc' is a String and #200 is a WideString.
  Value DefaultString() {
    const std::vector<Piece> pieces = StringPieces();
    bool ascii = true;
    for (const Piece& p : pieces) ascii = ascii && (p.is_code ? p.code < 0x80 : IsAscii(p.text));
    if (!ascii) return Value::Wide(WideText(pieces));
    std::string bytes;
    for (const Piece& p : pieces) {
      if (p.is_code)
        bytes += static_cast<char>(p.code);
      else
        bytes += p.text;
    }
    return Value::Text(bytes.size() <= 255 ? ValueType::String : ValueType::LongString, bytes);
  }

  // The text of an 8-bit cast: #n is a byte; characters in code page 936 or as written.
  std::string Bytes8(ValueType type) {
    std::string out;
    for (const Piece& p : StringPieces()) {
      if (p.is_code) {
        if (p.code > 0xFF) FailValue("#" + std::to_string(p.code) + " is not a byte");
        out += static_cast<char>(p.code);
      } else if (type == ValueType::String || type == ValueType::LongString) {
        const auto ansi = platform::Utf8ToAnsiExact(p.text);
        if (!ansi) FailValue("the text has characters that code page 936 cannot hold");
        out += *ansi;
      } else {
        out += p.text;
      }
    }
    return out;
  }

  // Returns empty only when the value is not a braced block, and the caller then falls back to a
  // decimal. A block of the wrong size, {} included, fails.
  std::vector<std::uint8_t> RawBytes(std::size_t size) {
    if (cur_.kind != Tok::Binary) return {};
    std::vector<std::uint8_t> bytes = HexBytes();
    if (bytes.size() != size) FailValue("expected " + std::to_string(size) + " stored bytes");
    return bytes;
  }

  // bytes[0] is the lowest byte, so {0000803F} gives 0x3F800000.
  static std::uint64_t LittleEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return v;
  }

  Value CastValue(ValueType type) {
    switch (type) {
      case ValueType::Int8:
      case ValueType::Int16:
      case ValueType::Int32:
      case ValueType::Int64: {
        // Fails when the smallest type that StoredInteger::Smallest reports for v compares greater
        // than the cast's type.
        const std::int64_t v = IntegerText(NumberText());
        Value out = Value::Integer(StoredInteger{type, v});
        if (StoredInteger::Smallest(v).type > type)
          FailValue(std::to_string(v) + " does not fit " + std::string(CastName(type)));
        return out;
      }
      case ValueType::Single: {
        // A decimal must be used up entirely by the float parse. Braces give the stored bits
        // unchanged, which keeps values that have no finite decimal.
        if (const auto raw = RawBytes(4); !raw.empty()) return RealBits(type, LittleEndian(raw));
        const std::string text = NumberText();
        float f = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) FailValue("bad number " + text);
        return RealBits(type, std::bit_cast<std::uint32_t>(f));
      }
      case ValueType::Double:
      case ValueType::Date: {
        if (const auto raw = RawBytes(8); !raw.empty()) return RealBits(type, LittleEndian(raw));
        return RealBits(type, std::bit_cast<std::uint64_t>(DoubleText(NumberText())));
      }
      case ValueType::Extended: {
        // Ten braced bytes are copied as stored. A decimal goes through a double, so it has no
        // more precision than a double.
        if (const auto raw = RawBytes(10); !raw.empty()) {
          ExtendedBytes e;
          std::copy(raw.begin(), raw.end(), e.begin());
          return Value::ExtendedRaw(e);
        }
        return Value::ExtendedReal(DoubleText(NumberText()));
      }
      case ValueType::Currency:
        // Only a decimal is accepted, since RawBytes is not tried; Currency({...}) fails as
        // "expected a number".
        return Value::CurrencyRaw(CurrencyAmount(NumberText()));
      case ValueType::String: {
        std::string bytes = Bytes8(type);
        // The limit is checked on the bytes after conversion, so characters that need two ANSI
        // bytes count twice.
        if (bytes.size() > 255) FailValue("a short string holds at most 255 bytes");
        return Value::Text(type, bytes);
      }
      case ValueType::LongString:
      case ValueType::Utf8String:
        return Value::Text(type, Bytes8(type));
      case ValueType::Identifier:
        return Value::Ident(Bytes8(type));
      case ValueType::WideString:
        return Value::Wide(WideText(StringPieces()));
      default:
        Fail("no such cast");
    }
  }

  // Stores only the bit pattern; the other fields keep their defaults.
  static Value RealBits(ValueType type, std::uint64_t bits) {
    Value v;
    v.type = type;
    v.real_bits = bits;
    return v;
  }

  std::string NumberText() {
    if (cur_.kind != Tok::Number) Fail("expected a number");
    std::string text = cur_.text;
    Advance();
    return text;
  }

  // A decimal holding '.', e or E is an Extended real. Anything with '$' is an integer, so $1E is
  // hexadecimal and 1e3 is a real.
  Value Number() {
    const std::string text = NumberText();
    const bool real = text.find('$') == std::string::npos && text.find_first_of(".eE") != std::string::npos;
    if (real) return Value::ExtendedReal(DoubleText(text));
    return Value::Integer(IntegerText(text));
  }

  // Decimal values must fall in [-2^63, 2^63-1]. -9223372036854775808 passes because 0 - magnitude
  // wraps to the minimum, and -$10 gives -16. A negative hex number is held to the decimal limit,
  // so -$FFFFFFFFFFFFFFFF fails.
  std::int64_t IntegerText(const std::string& text) {
    const bool negative = text[0] == '-';
    std::string_view digits(text);
    if (negative) digits.remove_prefix(1);
    const bool hex = digits.starts_with('$');
    if (hex) digits.remove_prefix(1);
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
    if (r.ec == std::errc::result_out_of_range) FailValue("integer " + text + " is out of range");
    // digits is empty for a lone "$" or "-$". A second '-', as in --5, is rejected by the unsigned
    // parse.
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
      FailValue("bad integer " + text);
    // Hexadecimal numbers are bit patterns: $FFFFFFFFFFFFFFFF is -1.
    if (hex && !negative) return static_cast<std::int64_t>(magnitude);
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit) FailValue("integer " + text + " is out of range");
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  double DoubleText(const std::string& text) {
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) FailValue("bad number " + text);
    return d;
  }

  // Exact: at most four decimals, the amount times 10000 within 64 bits.
  std::int64_t CurrencyAmount(const std::string& text) {
    // Worked example: "-1.5" gives whole "-1" and frac "5000", so -10000 - 5000 = -15000. The sign
    // is read from the text, so "-0.25" gives 0 - 2500 = -2500. An exponent such as 1e3 fails as a
    // bad integer, and $10 is hexadecimal, giving 160000.
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (frac.size() > 4 || frac.find_first_not_of("0123456789") != std::string::npos)
      FailValue("a currency has at most four decimals");
    frac.append(4 - frac.size(), '0');
    const bool negative = whole.starts_with('-');
    const std::int64_t units = IntegerText(whole.empty() || whole == "-" ? whole + "0" : whole);
    std::int64_t fraction = 0;
    // frac is known to be exactly four digits here, so this conversion cannot fail.
    std::from_chars(frac.data(), frac.data() + 4, fraction);
    std::int64_t amount = 0;
    // Compiler built-ins catch overflow in both the scaling and the adding of the fraction.
    if (__builtin_mul_overflow(units, std::int64_t{10000}, &amount) ||
        __builtin_add_overflow(amount, negative ? -fraction : fraction, &amount))
      FailValue("currency " + text + " is out of range");
    return amount;
  }

  Lexer lexer_;
  const PropertyHook& hook_;
  Token cur_;
  Token next_;
  // object_ and property_ label fault messages. value_line_ is the line where the value being read
  // began.
  std::string object_;
  std::string property_;
  std::size_t value_line_ = 1;
};

}  // namespace

// Builds a new Parser for each call. Every fault leaves as a TextFormError.
Object ParseComponentText(std::string_view text, const PropertyHook& hook) { return Parser(text, hook).ParseRoot(); }

}  // namespace brevlin::skin
