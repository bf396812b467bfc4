// The descriptor of the X11 display connection that a window lives on: what a loop that
// sleeps outside SDL watches to wake when the display has input. Kept apart from the host
// because Xlib's header defines macros (None, Bool, Status) that would leak into it.
#pragma once

struct SDL_Window;

namespace brevlin::platform {

// -1 when the window is not on an X11 display.
int X11ConnectionDescriptor(SDL_Window* window);

}  // namespace brevlin::platform
