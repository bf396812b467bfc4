/*
 * The process-wide state is a function-local static made on the first ImageLibs() call; its error
 * hook is guarded by its own mutex.
 */
#include "imagelib/imagelib_state.h"

namespace brevlin {

void ImageLibState::SetErrorHook(TImageErrorHook Hook) {
  std::lock_guard lock(FHookLock);
  FErrorHook = std::move(Hook);
}

void ImageLibState::ReportError(std::string_view Text) {
  std::lock_guard lock(FHookLock);
  if (FErrorHook) FErrorHook(Text);
}

void ImageLibState::Reset() {
  Libraries.Reset();
  Images.Reset();
  SetErrorHook(nullptr);
}

ImageLibState& ImageLibs() {
  static ImageLibState state;
  return state;
}

}  // namespace brevlin
