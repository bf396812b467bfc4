// A later start of the launcher under the same title finds the running one through the
// named mutex and brings its window (filed under the activated class) back on screen;
// windows of any other class are left as they are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <asio/io_context.hpp>

#include "platform/clock.h"
#include "platform/single_instance.h"
#include "ui/hosts/win32_host.h"
#include "ui/kit/window.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace brevlin::kit {
namespace {

HWND HandleOf(Window& window) {
  return static_cast<HWND>(dynamic_cast<platform::Win32Window&>(window.host_window()).native_handle());
}

TEST(Win32Activation, ALaterStartShowsTheRunningLaunchersWindowOnly) {
  std::string error;
  auto host = platform::Win32Host::Create(&error);
  ASSERT_TRUE(host) << error;
  asio::io_context io;
  EventLoop loop(*host, platform::SystemClock(), io);
  WindowSpec launcher_spec{"launcher", {100, 100, 200, 100}, true, false, false};
  launcher_spec.system_class = platform::kActivatedWindowClass;
  Window launcher(loop, launcher_spec);
  Window other(loop, WindowSpec{"other", {320, 100, 200, 100}, true, false, false});
  HWND launcher_hwnd = HandleOf(launcher);
  HWND other_hwnd = HandleOf(other);
  char class_name[100] = {};
  GetClassNameA(launcher_hwnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, platform::kActivatedWindowClass);
  // Both hidden, as the launcher is while its game clients run.
  ASSERT_FALSE(IsWindowVisible(launcher_hwnd));
  ASSERT_FALSE(IsWindowVisible(other_hwnd));

  const std::string title = "activation-" + std::to_string(GetCurrentProcessId());
  platform::SingleInstance first(title, platform::InstanceLockFolder(), [] {});
  ASSERT_EQ(first.Role(), platform::InstanceRole::kFirst);
  EXPECT_FALSE(IsWindowVisible(launcher_hwnd)) << "the first start must not touch the windows";

  platform::SingleInstance second(title, platform::InstanceLockFolder(), [] {});
  EXPECT_EQ(second.Role(), platform::InstanceRole::kAlreadyRunning);
  EXPECT_TRUE(IsWindowVisible(launcher_hwnd));
  EXPECT_FALSE(IsWindowVisible(other_hwnd));
  EXPECT_FALSE(GetWindowLongPtrW(launcher_hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) << "top-most only for a moment";

  // Another title is another launcher: it runs beside the first.
  platform::SingleInstance beside(title + "-2", platform::InstanceLockFolder(), [] {});
  EXPECT_EQ(beside.Role(), platform::InstanceRole::kFirst);
}

}  // namespace
}  // namespace brevlin::kit
