// Whether the program writes to a person at a terminal (progress bars) or to a file or
// pipe (plain output only).
#pragma once

namespace brevlin::platform {

bool StderrIsTerminal();

}  // namespace brevlin::platform
