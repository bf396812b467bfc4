// A later start of the launcher under the same title finds the running one through the
// named mutex and asks it for its windows; the running launcher shows and raises them on
// its own loop, so its windows' idea of what shows stays true. Nothing of another title,
// and no window, is touched by the later start itself.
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

TEST(Win32Activation, ALaterStartHasTheRunningLauncherShowItsHiddenWindowItself) {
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
  // Hidden through the kit, as the launcher is while its game clients run.
  launcher.Show();
  loop.RunPending();
  launcher.Hide();
  loop.RunPending();
  ASSERT_FALSE(IsWindowVisible(launcher_hwnd));

  // What each running launcher does when asked; the requests come on a thread of the
  // lock, the loop runs them.
  std::string trace;
  const std::string title = "activation-" + std::to_string(GetCurrentProcessId());
  platform::SingleInstance first(title, platform::InstanceLockFolder(), [&] {
    loop.Post([&] {
      trace += 'A';
      launcher.Show();
      launcher.BringToFront();
    });
  });
  ASSERT_EQ(first.Role(), platform::InstanceRole::kFirst);
  // Another title is another launcher: it runs beside the first and is never asked.
  platform::SingleInstance beside(title + "-2", platform::InstanceLockFolder(),
                                  [&] { loop.Post([&] { trace += 'B'; }); });
  ASSERT_EQ(beside.Role(), platform::InstanceRole::kFirst);
  loop.RunPending();
  EXPECT_EQ(trace, "") << "the first start must not ask anyone";

  {
    platform::SingleInstance second(title, platform::InstanceLockFolder(), [&] { trace += '2'; });
    EXPECT_EQ(second.Role(), platform::InstanceRole::kAlreadyRunning);
    // The later start has handed its request over when it ends, and has shown nothing.
    EXPECT_FALSE(IsWindowVisible(launcher_hwnd)) << "only the running launcher may show its windows";
  }
  loop.RunPending();
  EXPECT_EQ(trace, "A");
  EXPECT_TRUE(launcher.showing()) << "the kit must know the window shows again";
  EXPECT_TRUE(IsWindowVisible(launcher_hwnd));
  EXPECT_FALSE(IsWindowVisible(other_hwnd));
  EXPECT_FALSE(GetWindowLongPtrW(launcher_hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// A launcher that has ended leaves neither its lock nor its listener behind: the next
// start under its title is the first again, and the old callback never runs.
TEST(Win32Activation, AnEndedLauncherIsNoLongerAsked) {
  const std::string title = "ended-" + std::to_string(GetCurrentProcessId());
  std::string trace;
  {
    platform::SingleInstance first(title, platform::InstanceLockFolder(), [&] { trace += 'A'; });
    ASSERT_EQ(first.Role(), platform::InstanceRole::kFirst);
  }
  platform::SingleInstance next(title, platform::InstanceLockFolder(), [&] { trace += 'N'; });
  EXPECT_EQ(next.Role(), platform::InstanceRole::kFirst);
  {
    platform::SingleInstance later(title, platform::InstanceLockFolder(), {});
    EXPECT_EQ(later.Role(), platform::InstanceRole::kAlreadyRunning);
  }
  EXPECT_EQ(trace, "N");
}

}  // namespace
}  // namespace brevlin::kit
