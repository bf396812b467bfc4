// Loading shared libraries at run time (dlopen on Linux, LoadLibrary on Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brevlin::platform {

// The file name of a library called `base` on this system: "lib<base>.so" on Linux,
// "<base>.dll" on Windows.
std::string SharedLibraryFileName(std::string_view base);

// A loaded library, unloaded with the object unless Keep() was called.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_), kept_(other.kept_) {
    other.handle_ = nullptr;
  }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at `file`; an empty object when it cannot be loaded.
  static SharedLibrary Load(const std::filesystem::path& file);

  explicit operator bool() const { return handle_ != nullptr; }
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;
  // Leaves the library loaded for the rest of the process, also after this object is
  // gone (a library may run threads of its own that must not lose their code).
  void Keep() { kept_ = true; }

 private:
  static void Unload(void* handle);  // per OS

  void* handle_ = nullptr;
  bool kept_ = false;
};

}  // namespace brevlin::platform
