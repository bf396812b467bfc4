/*
 * A process-wide atomic flag: RequestTerminate sets it, TerminateRequested reads it,
 * ClearTerminateRequest resets it.
 */
#include "app/termination.h"

#include <atomic>

namespace brevlin {
namespace {
std::atomic<bool> g_terminate{false};
}

void RequestTerminate() noexcept { g_terminate.store(true); }
bool TerminateRequested() noexcept { return g_terminate.load(); }
void ClearTerminateRequest() noexcept { g_terminate.store(false); }

}  // namespace brevlin
