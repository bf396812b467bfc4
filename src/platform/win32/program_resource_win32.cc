/*
 * Returns the bytes of a named raw-data resource in the running executable as a read-only span
 * into the loaded module, or an empty span when it is missing or fails to load.
 */
#include <windows.h>

#include "platform/program_resource.h"

namespace brevlin::platform {

std::span<const std::uint8_t> ProgramResource(const std::string& Name) {
  HRSRC found = FindResourceA(nullptr, Name.c_str(), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const std::uint8_t*>(data), size};
}

}  // namespace brevlin::platform
