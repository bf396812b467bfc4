// A resource name as a game client asks for it ("Data\Vorgue.wzl", "wav/hit.WAV") together
// with the key every look-up of the micro-client service compares ("DATA/VORGUE.WZL":
// "/" between folders, ASCII letters upper-cased). The key is made once, when the request
// is decoded; the version package, the download queues, the recent list and the merger
// take the name with its key instead of folding the text again at every step.
//
// The text stays as the client spelled it: paths in the game folder, the site address,
// traces and notices are made from it. A key does not make a name safe: whether it stays
// inside the game folder is SafeRelativePath's question, asked of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevlin {

class TResName {
 public:
  TResName() = default;
  explicit TResName(std::string_view Text);

  const std::string& Text() const { return FText; }
  const std::string& Key() const { return FKey; }
  bool Empty() const { return FText.empty(); }

  // The extension of the key's last segment with its dot (".WZL"; "" when it has none),
  // and the key without it ("DATA/VORGUE": how the package finds a library).
  std::string_view KeyExt() const { return std::string_view(FKey).substr(FExtAt); }
  std::string_view KeyStem() const { return std::string_view(FKey).substr(0, FExtAt); }

  // The name with the extension of its last segment replaced (or added): Ext as given in
  // the text, upper-cased in the key.
  TResName WithExt(std::string_view Ext) const;
  // The name with Tail added (a part number, the site-file suffix), and without it again
  // (unchanged when the text does not end with Tail).
  TResName Appended(std::string_view Tail) const;
  TResName WithoutTail(std::string_view Tail) const;

 private:
  TResName(std::string Text, std::string Key);

  std::string FText;
  std::string FKey;
  std::size_t FExtAt = 0;  // where the extension starts, in the text and in the key alike
};

}  // namespace brevlin
