#include <io.h>

#include <cstdio>

#include "platform/terminal.h"

namespace brevlin::platform {

// True when standard error is attached to a console or character device.
bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace brevlin::platform
