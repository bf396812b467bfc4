// Cutting an SDL window on X11 to the solid part of a shape, through the X Shape
// extension: the bounding shape, so that the holes neither show the window nor take its
// mouse input. Kept apart from the host because Xlib's header defines macros (None,
// Bool, Status) that would leak into it.
#pragma once

#include "ui/kit/window_shape.h"

struct SDL_Window;

namespace brevlin::platform {

// Null makes the window a rectangle again. False when the window is not on X11 or the
// server has no shape extension: the window then stays a rectangle.
bool X11SetShape(SDL_Window* window, const kit::WindowShape* shape);

}  // namespace brevlin::platform
