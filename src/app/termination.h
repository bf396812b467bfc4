// A request to end the launcher, made by code that has no window to close (for example
// a configuration that cannot be read). The message loop checks it before it starts and
// after every turn.
#pragma once

namespace brevlin {

void RequestTerminate() noexcept;
bool TerminateRequested() noexcept;
void ClearTerminateRequest() noexcept;  // for tests

}  // namespace brevlin
