// What both HTTP clients do while a request waits for the network: run the wait pump on
// its thread, wake often enough to see the abort flag and the silence timeout in time.
#pragma once

#include <chrono>

#include "platform/http_client.h"

namespace brevlin::platform::http_wait {

// Runs the wait pump when the calling thread owns it (and is not inside it already);
// true when the thread owns one.
bool PumpOnce();

// How long one wait may block before the request looks at its flags again.
std::chrono::milliseconds PollInterval(const HttpOptions& options, bool pumping);

bool Aborted(const HttpOptions& options);

}  // namespace brevlin::platform::http_wait
