#include <dlfcn.h>

#include "platform/shared_library.h"

namespace brevlin::platform {

std::string SharedLibraryFileName(std::string_view base) { return "lib" + std::string(base) + ".so"; }

void SharedLibrary::Unload(void* handle) { dlclose(handle); }

SharedLibrary SharedLibrary::Load(const std::filesystem::path& file) {
  SharedLibrary library;
  // A path with a folder part, so the loader never searches elsewhere for it.
  std::filesystem::path full = file.has_parent_path() ? file : std::filesystem::path(".") / file;
  library.handle_ = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
  return library;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

}  // namespace brevlin::platform
