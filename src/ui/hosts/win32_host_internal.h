// What the Win32 host's files share: the per-window state that the message thread and
// the main thread both touch, and the host's internals.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "ui/hosts/win32_host.h"
#include "ui/kit/image.h"

namespace brevlin::platform {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

struct Win32Window::State {
  Win32Host::Impl* host = nullptr;
  HWND hwnd = nullptr;
  std::uint32_t id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool layered = false;
  // Touched on the message thread only.
  bool minimized = false;
  bool tracking_leave = false;
  bool text_input = false;
  wchar_t high_surrogate = 0;
  int wheel_rest = 0;
  // What WM_PAINT shows: the last presented frame. The main thread writes it, the
  // message thread paints it.
  std::mutex frame_mutex;
  kit::Image frame;
};

struct Win32Host::Impl {
  std::thread thread;
  DWORD thread_id = 0;
  HWND control = nullptr;  // message-only window: calls, clipboard ownership
  HANDLE ready = nullptr;  // auto-reset: an event was queued or a wake was asked for

  std::mutex queue_mutex;
  std::deque<kit::Event> queue;
  std::map<std::uint32_t, Win32Window::State*> windows;  // guarded by queue_mutex
  std::uint32_t next_id = 1;

  std::mutex notify_mutex;
  std::function<void()> notify;

  // Queues `ev` from the message thread and wakes the main thread's wait.
  void Push(kit::Event ev);
};

// The window procedure's work, on the message thread (win32_messages.cc).
LRESULT HandleWindowMessage(Win32Host::Impl& host, Win32Window::State& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace brevlin::platform
