// What the image-library unit keeps for the whole process: the registry of reader
// libraries, the writer-side tables, where unreadable files are reported, and the count
// of bytes the libraries hold. Libraries reach it through ImageLibs() (a library
// registers itself when it is made, with nothing to be handed); the process state
// (app/process_state.h) puts it back to a fresh process's values.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "imagelib/image_lib_manager.h"
#include "imagelib/images_manager.h"

namespace brevlin {

// Where the reader unit reports files it cannot open; nothing is reported without a hook.
using TImageErrorHook = std::function<void(std::string_view Text)>;

class ImageLibState {
 public:
  ImageLibState() = default;
  ImageLibState(const ImageLibState&) = delete;
  ImageLibState& operator=(const ImageLibState&) = delete;

  WIL::TWMImageLibManager Libraries;
  uWil::TWMImagesManager Images;
  // Bytes held by the libraries' indexes and decoded images (TWMImages::AddMemSize).
  std::atomic<std::int64_t> MemSize{0};

  void SetErrorHook(TImageErrorHook Hook);
  void ReportError(std::string_view Text);

  // Forgets what start-up or a test set: the registry's events, passwords, part
  // bookkeeping, micro-client switch and debug sink, the writer tables, the error hook.
  // Libraries that still exist keep their entries and their share of MemSize: they
  // remove both themselves when they are destroyed.
  void Reset();

 private:
  std::mutex FHookLock;
  TImageErrorHook FErrorHook;
};

// The image-library state of the process, created on first use.
ImageLibState& ImageLibs();

}  // namespace brevlin
