/*
 * Returns the descriptor of the window's X11 display connection, found through SDL's
 * window-manager info; -1 when SDL lacks X11 support or the window is on another subsystem.
 */
#include "ui/hosts/x11_descriptor.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace brevlin::platform {

int X11ConnectionDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

}  // namespace brevlin::platform
