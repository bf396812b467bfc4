#include <windows.h>

#include <utility>

#include "platform/single_instance.h"

namespace brevlin::platform {

namespace {

BOOL CALLBACK ActivateBackdrop(HWND window, LPARAM) {
  char name[100] = {};
  if (GetClassNameA(window, name, sizeof name) > 0 && lstrcmpA(name, kActivatedWindowClass) == 0) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
  }
  return TRUE;  // every matching window, to the last
}

}  // namespace

std::filesystem::path InstanceLockFolder() { return {}; }

struct SingleInstance::Impl {
  HANDLE mutex = nullptr;
  ~Impl() {
    if (mutex != nullptr) {
      CloseHandle(mutex);
    }
  }
};

SingleInstance::SingleInstance(std::string_view title, const std::filesystem::path&, std::function<void()>)
    : impl_(std::make_unique<Impl>()) {
  const std::string name = InstanceName(title);
  HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
  if (existing != nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (existing != nullptr) {
      CloseHandle(existing);
    }
    EnumWindows(ActivateBackdrop, 0);
    role_ = InstanceRole::kAlreadyRunning;
    return;
  }
  impl_->mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (impl_->mutex == nullptr) {
    return;
  }
  role_ = GetLastError() == ERROR_ALREADY_EXISTS ? InstanceRole::kAlreadyRunning : InstanceRole::kFirst;
  if (role_ == InstanceRole::kAlreadyRunning) {
    EnumWindows(ActivateBackdrop, 0);
  }
}

SingleInstance::~SingleInstance() = default;

}  // namespace brevlin::platform
