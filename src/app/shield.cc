/*
 * Handles the shield library file. Prepare writes the given resource bytes to FDllPath only when
 * the file there does not load. Start loads the library once and keeps it, then calls its named
 * entry with the shield information as UTF-16.
 */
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
  // With no such entry, nothing is called and the loaded module stays held.
  if (start == nullptr) return;
  std::u16string info = Utf8ToUtf16(FShieldInfo);
  start(info.c_str());
}

}  // namespace brevlin
