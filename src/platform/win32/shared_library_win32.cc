/*
 * Loads, searches and frees Windows DLLs for SharedLibrary; a failed load leaves a null handle,
 * and Symbol answers that with null.
 */
#include <windows.h>

#include "platform/shared_library.h"

namespace brevlin::platform {

std::string SharedLibraryFileName(std::string_view base) { return std::string(base) + ".dll"; }

void SharedLibrary::Unload(void* handle) { ::FreeLibrary(static_cast<HMODULE>(handle)); }

SharedLibrary SharedLibrary::Load(const std::filesystem::path& file) {
  SharedLibrary library;
  // A full path, so the loader never searches elsewhere for it.
  std::filesystem::path full = file.has_parent_path() ? file : std::filesystem::path(L".") / file;
  // LOAD_WITH_ALTERED_SEARCH_PATH makes the loader look for the DLL's own dependencies from its
  // folder first.
  library.handle_ = ::LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return library;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace brevlin::platform
