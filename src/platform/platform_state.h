// What the platform layer keeps for the whole process: the application window that names
// this instance in log files, and the wait pump that blocking HTTP requests of the main
// thread keep turning. The services read and write it through State(); the process
// state (app/process_state.h) puts it back to a fresh process's values.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace brevlin::platform {

// The function a blocking HTTP request runs every few milliseconds while it waits, and
// the only thread whose requests run it (see SetHttpWaitPump).
struct HttpWaitPump {
  std::mutex Lock;
  std::thread::id Thread;
  std::function<void()> Pump;
};

struct PlatformState {
  // The application window registered with SetInstanceWindow; 0: none.
  std::atomic<std::uintptr_t> InstanceWindow{0};
  HttpWaitPump WaitPump;

  // Forgets the window and the pump. Not while a request may be running the pump.
  void Reset();
};

// The platform state of the process, created on first use.
PlatformState& State();

}  // namespace brevlin::platform
