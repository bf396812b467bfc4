// Kept apart from Process(), so that a program which only reads or writes the values
// does not link every level's state.
#include "app/process_state.h"
#include "imagelib/imagelib_state.h"
#include "log/logger.h"
#include "platform/platform_state.h"
#if BREVLIN_HAS_UI_KIT
#include "ui/kit/font.h"
#endif

namespace brevlin {

void ProcessState::Reset() {
  App.TerminateRequested.store(false);
  Skin = SkinState{};
  Launcher = LauncherState{};
  StopLogging();
#if BREVLIN_HAS_UI_KIT
  kit::FontLibrary::Instance().Reset();
#endif
  ImageLibs().Reset();
  platform::State().Reset();
}

}  // namespace brevlin
