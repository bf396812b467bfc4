#include <windows.h>

#include <future>
#include <thread>
#include <utility>

#include "platform/single_instance.h"

namespace brevlin::platform {

namespace {

// The running instance listens on a message-only window of this class, named after the
// instance's file stem: plain ASCII, so the name a later start looks for does not depend
// on the code page the title was written in, and two titles never share a window.
constexpr char kWakeClass[] = "Brevlin.InstanceWake";
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT kStopMessage = WM_APP + 2;
// A running launcher that hangs must not hold up the later start for good.
constexpr UINT kAskTimeoutMs = 10000;

LRESULT CALLBACK WakeWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kWakeMessage) {
    const auto* on_activate = reinterpret_cast<const std::function<void()>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (on_activate != nullptr && *on_activate) {
      (*on_activate)();
    }
    return 1;
  }
  if (message == kStopMessage) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterWakeClass() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WakeWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWakeClass;
  return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Hands the request to the running instance and waits until it has taken it, so the
// permission to take the foreground is given while this start is still the one that may
// give it. A start that comes while the first is still starting may find no window yet;
// the first instance's windows appear anyway then.
void AskForActivation(const std::string& window_name) {
  HWND target = FindWindowExA(HWND_MESSAGE, nullptr, kWakeClass, window_name.c_str());
  if (target == nullptr) {
    return;
  }
  DWORD running = 0;
  GetWindowThreadProcessId(target, &running);
  if (running != 0) {
    AllowSetForegroundWindow(running);
  }
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(target, kWakeMessage, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAskTimeoutMs, &answer);
}

}  // namespace

std::filesystem::path InstanceLockFolder() { return {}; }

struct SingleInstance::Impl {
  HANDLE mutex = nullptr;
  HWND wake = nullptr;
  std::function<void()> on_activate;
  std::thread listener;

  // The window lives and answers on the listener's thread, so the callback never waits
  // for the launcher's own loop; `ready` carries the window, or null when it could not
  // be made.
  void Listen(const std::string& window_name, std::promise<HWND> ready) {
    HWND window = nullptr;
    if (RegisterWakeClass()) {
      window = CreateWindowExA(0, kWakeClass, window_name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    if (window != nullptr) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&on_activate));
    }
    ready.set_value(window);
    if (window == nullptr) {
      return;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
    }
    DestroyWindow(window);
  }

  ~Impl() {
    if (listener.joinable()) {
      if (wake != nullptr) {
        PostMessageA(wake, kStopMessage, 0, 0);
      }
      listener.join();
    }
    if (mutex != nullptr) {
      CloseHandle(mutex);
    }
  }
};

SingleInstance::SingleInstance(std::string_view title, const std::filesystem::path&, std::function<void()> on_activate)
    : impl_(std::make_unique<Impl>()) {
  const std::string name = InstanceName(title);
  const std::string window_name = InstanceFileStem(title);
  HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (existing != nullptr) {
    CloseHandle(existing);
    AskForActivation(window_name);
    role_ = InstanceRole::kAlreadyRunning;
    return;
  }
  impl_->mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (impl_->mutex == nullptr) {
    return;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another start made it between our look and ours.
    CloseHandle(std::exchange(impl_->mutex, nullptr));
    AskForActivation(window_name);
    role_ = InstanceRole::kAlreadyRunning;
    return;
  }
  role_ = InstanceRole::kFirst;
  impl_->on_activate = std::move(on_activate);
  std::promise<HWND> ready;
  std::future<HWND> window = ready.get_future();
  impl_->listener = std::thread([impl = impl_.get(), window_name, ready = std::move(ready)]() mutable {
    impl->Listen(window_name, std::move(ready));
  });
  // Without the window this is still the only instance, only without activation.
  impl_->wake = window.get();
}

SingleInstance::~SingleInstance() = default;

}  // namespace brevlin::platform
