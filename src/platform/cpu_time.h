// Processor time this process has used, for measuring how much an idle loop costs.
// (std::clock() is wall time on Windows, so it cannot serve.)
#pragma once

namespace brevlin::platform {

// User and kernel time of all the process's threads, in milliseconds since it started.
double ProcessCpuMs();

}  // namespace brevlin::platform
