/*
 * Unloads the held library when the object is destroyed or assigned over, unless Keep marked it.
 */
#include "platform/shared_library.h"

namespace brevlin::platform {

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr && !kept_) Unload(handle_);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr && !kept_) Unload(handle_);
    handle_ = other.handle_;
    kept_ = other.kept_;
    // Emptying the source stops its destructor from unloading the library this object now holds.
    other.handle_ = nullptr;
  }
  return *this;
}

}  // namespace brevlin::platform
