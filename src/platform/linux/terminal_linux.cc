/*
 * Reports whether standard error is a terminal, using isatty.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace brevlin::platform {

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace brevlin::platform
