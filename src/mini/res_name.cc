#include "mini/res_name.h"

#include "base/text.h"
#include "imagelib/path_names.h"

namespace brevlin {
namespace {

// Folding keeps every byte in its place (one byte for one), so positions found in the
// key hold for the text too.
std::string KeyOf(std::string_view Text) {
  std::string key(Text);
  for (char& c : key) c = c == '\\' ? '/' : AsciiUpper(c);
  return key;
}

std::size_t ExtensionStart(std::string_view Key) { return Key.size() - ExtractFileExt(Key).size(); }

}  // namespace

TResName::TResName(std::string_view Text) : FText(Text), FKey(KeyOf(Text)), FExtAt(ExtensionStart(FKey)) {}

TResName::TResName(std::string Text, std::string Key)
    : FText(std::move(Text)), FKey(std::move(Key)), FExtAt(ExtensionStart(FKey)) {}

TResName TResName::WithExt(std::string_view Ext) const {
  return TResName(FText.substr(0, FExtAt).append(Ext), FKey.substr(0, FExtAt).append(KeyOf(Ext)));
}

TResName TResName::Appended(std::string_view Tail) const {
  return TResName(FText + std::string(Tail), FKey + KeyOf(Tail));
}

TResName TResName::WithoutTail(std::string_view Tail) const {
  if (!FText.ends_with(Tail)) return *this;
  const std::size_t kept = FText.size() - Tail.size();
  return TResName(FText.substr(0, kept), FKey.substr(0, kept));
}

}  // namespace brevlin
