#include "app/shield.h"

#include <fstream>

#include "crypto/keys.h"
#include "stored/serverinfo_texts.h"

namespace brevlin {
namespace {

using ClinkStart = int (*)(const char16_t*);

}  // namespace

void TShield::Prepare(const std::optional<Bytes>& resource) {
  if (platform::SharedLibrary::Load(FDllPath)) return;  // loads: released again here
  if (!resource) return;
  std::ofstream out(FDllPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(resource->data()), static_cast<std::streamsize>(resource->size()));
}

void TShield::Start() {
  if (!FShieldModule) {
    std::error_code ec;
    if (!std::filesystem::exists(FDllPath, ec)) return;
    FShieldModule = platform::SharedLibrary::Load(FDllPath);
    if (!FShieldModule) return;
    FShieldModule.Keep();
  }
  std::string entry = DecryptText(stored::serverinfo::kShieldEntry);
  auto start = reinterpret_cast<ClinkStart>(FShieldModule.Symbol(entry.c_str()));
  if (start == nullptr) return;
  std::u16string info = Utf8ToUtf16(FShieldInfo);
  start(info.c_str());
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

}  // namespace brevlin
