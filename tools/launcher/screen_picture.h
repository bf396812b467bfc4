// A picture of what the launcher shows on the screen, taken on request: the windows that
// are showing, laid out where they stand, later ones over earlier ones (the dialogs over
// the main window). The demo asks for one at each step of its run.
#pragma once

#include <vector>

#include "ui/kit/image.h"
#include "ui/kit/window.h"

namespace brevlin {

// The windows' last frames on a dark ground just large enough for all of them; empty
// when none is showing.
kit::Image PictureOfWindows(const std::vector<const kit::Window*>& Windows);

// The main window first, then every other showing window of the loop in its order.
std::vector<const kit::Window*> WindowsOnScreen(const kit::EventLoop& Loop, const kit::Window* Main);

}  // namespace brevlin
