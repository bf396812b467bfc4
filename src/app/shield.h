// The operator's network shield: an outside library placed beside the launcher
// (clinkAPI.dll on Windows, libclinkAPI.so on Linux) with one export,
//   int clinkStart(const char16_t* info)   (C calling convention; the result is ignored)
// which receives the shield information as zero-terminated UTF-16 text. Every step that
// is missing (no library, no export, no information) is skipped silently.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "log/utf16.h"
#include "platform/shared_library.h"

namespace brevlin {

class TShield {
 public:
  // LibraryPath: where the shield library lives or is written (ShieldDllPath).
  explicit TShield(std::filesystem::path LibraryPath) : FDllPath(std::move(LibraryPath)) {}

  // The start-up probe: when the library cannot be loaded, `resource` (the launcher's
  // own copy of it, if it carries one) is written to the library path, errors ignored.
  // A library loaded by the probe is released again at once.
  void Prepare(const std::optional<Bytes>& resource);

  // StartShield: loads the library once (it then stays loaded for the whole process)
  // and calls clinkStart with ShieldInfo.
  void Start();

  const std::filesystem::path& ShieldDllPath() const { return FDllPath; }
  // The shield information (UTF-8), as received from the operator's web space.
  const std::string& ShieldInfo() const { return FShieldInfo; }
  void SetShieldInfo(std::string Info) { FShieldInfo = std::move(Info); }
  bool Loaded() const { return static_cast<bool>(FShieldModule); }

 private:
  std::filesystem::path FDllPath;
  std::string FShieldInfo;
  platform::SharedLibrary FShieldModule;
};

}  // namespace brevlin
