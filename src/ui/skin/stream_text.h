// The text form of a component stream, as an operator edits a skin:
//
//   object MainForm: TuForm
//     Width = 867
//     Font.Color = clRed
//     Caption = '开始游戏'#13#10'next line'
//     Font.Style = [fsBold, fsItalic]
//     Picture.Data = {0954506E67496D616765...}
//     EmbeddedFiles = <
//       item
//         Path = 'data'
//       end>
//     object Start: TuStartBtton [2]
//     end
//   end
//
// `object` may be `inherited` or `inline` (the prefix flags), `[n]` is the child position.
// Values: integers (`-5`, `$FF`), reals (`1.5`, `1e3`: extended), strings ('' for a quote,
// #n for the character n, pieces joined directly or with +), identifiers, True/False, nil,
// sets [a, b], lists (v1 v2 ...), binary {hex}, collections < item [n] ... end >.
//
// Every value type of the stream has a text form. The plain forms above choose the type a
// writer would (the smallest integer; a short or long 8-bit string when the text is ASCII,
// a wide string otherwise); a cast names any other type: Int8(..) Int16(..) Int32(..)
// Int64(..), Single(..) Double(..) Date(..) Extended(..) Currency(..), String('..')
// LongString('..') WideString('..') Utf8String('..') Ident('..'). In the casts of 8-bit
// texts (String, LongString, Utf8String, Ident) #n is the byte n and other characters are
// stored in code page 936 (String, LongString) or UTF-8; a real cast may hold the stored
// bytes in braces (Double({000000000000F87F})) for values no decimal gives back.
// The printer writes a cast only where the plain form would change the bytes, so
// print -> parse gives back the same tree.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/skin/component_tree.h"

namespace brevlin::skin {

// A text that does not parse: the message names the line, the object and the property.
class TextFormError : public std::runtime_error {
 public:
  TextFormError(const std::string& what, std::size_t line) : std::runtime_error(what), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

std::string PrintComponentText(const Object& root);

// Called for each property as soon as it is parsed (those of collection items included); it
// may change the property's name and value. What it throws is reported as a fault of that
// property, with its line and object.
using PropertyHook = std::function<void(Property&)>;

// Parses one root object (UTF-8 text; a byte-order mark is skipped).
Object ParseComponentText(std::string_view text, const PropertyHook& hook = {});

}  // namespace brevlin::skin
