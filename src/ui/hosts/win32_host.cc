/*
 * Runs every Win32 window on one dedicated message thread and hands their input to the caller
 * through a queue. Create starts that thread, which registers the classes, makes a message-only
 * control window and pumps messages until kMsgQuit. Calls from other threads reach it through
 * RunOnMessageThread, which sends kMsgCall to the control window and blocks until it has run.
 * Impl::Push and Wake append to a deque guarded by queue_mutex and signal the auto-reset event
 * `ready`, which WaitEvent sleeps on. Each window's State is attached to its HWND at WM_NCCREATE
 * and listed by id in `windows`, where Capture finds it.
 */
#include "ui/hosts/win32_host.h"

// windows.h first (through the internal header): the headers below build on it.
#include "ui/hosts/win32_host_internal.h"

#include <imm.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>

namespace brevlin::platform {

namespace {

// kWindowClass is used unless the spec names a system_class; kControlClass is only for the
// message-only control window.
constexpr wchar_t kWindowClass[] = L"BrevlinKitWindow";
constexpr wchar_t kControlClass[] = L"BrevlinKitControl";
// A call for the message thread: lParam points at the std::function to run.
constexpr UINT kMsgCall = WM_APP + 1;
// Posted by the destructor: ControlProc destroys the control window and posts WM_QUIT, which ends
// the GetMessageW loop.
constexpr UINT kMsgQuit = WM_APP + 2;

// The State pointer comes from CreateWindowExW's last argument; keeping it in GWLP_USERDATA lets
// every later message reach HandleWindowMessage with its host Impl.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* state = static_cast<Win32Window::State*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    state->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no state yet.
  auto* state = reinterpret_cast<Win32Window::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!state) return DefWindowProcW(hwnd, msg, wp, lp);
  return HandleWindowMessage(*state->host, *state, hwnd, msg, wp, lp);
}

// The kit's windows, under the host's class or one a window asks for; a class already
// registered (by another host in the same process, or an earlier window) is fine.
bool RegisterWindowClass(const wchar_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // CS_DBLCLKS lets the window receive double-click messages.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// kMsgCall arrives through SendMessageW, so the std::function that lp points at still lives on the
// blocked sender's side while it runs here.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kMsgCall) {
    (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 0;
  }
  if (msg == kMsgQuit) {
    DestroyWindow(hwnd);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

kit::DisplayMode ModeOf(const DEVMODEW& dm) {
  return {static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight), static_cast<int>(dm.dmBitsPerPel),
          static_cast<int>(dm.dmDisplayFrequency)};
}

// A 32-bit top-down DIB section of `size`, selected into a memory DC; released together.
struct DibSection {
  // A negative biHeight makes the bitmap top-down, so row 0 is the top row, as in kit::Image. If
  // either the DC or the bitmap fails, nothing is selected and ok() is false.
  DibSection(HDC compatible, int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(compatible);
    bitmap = CreateDIBSection(compatible, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc && bitmap) old = SelectObject(dc, bitmap);
  }
  ~DibSection() {
    // The old bitmap goes back first, because GDI will not delete a bitmap that is still selected
    // into a DC.
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  bool ok() const { return dc && bitmap && bits; }
  std::uint32_t* pixels() const { return static_cast<std::uint32_t*>(bits); }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
};

}  // namespace

// Two passes: the first call, with no buffer, returns the UTF-16 length; the second fills it. For
// example, "é" is 2 UTF-8 bytes and gives 1 wchar_t. The explicit size keeps the terminator out of
// the result.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The same two-pass sizing in the other direction; "é" as 1 wchar_t gives 2 bytes.
std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Win32Host::Impl::Push(kit::Event ev) {
  {
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(ev));
  }
  // The queue lock is released before signalling, so a WaitEvent woken by `ready` can take the
  // event at once.
  SetEvent(ready);
  std::lock_guard lock(notify_mutex);  // held while calling: SetInputNotify({}) waits for it
  if (notify) notify();
}

Win32Host::Win32Host() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Win32Host> Win32Host::Create(std::string* error) {
  std::unique_ptr<Win32Host> host(new Win32Host());
  Impl& impl = *host->impl_;
  // Auto-reset: one successful wait consumes the signal, which is why WaitEvent signals again
  // while events remain.
  impl.ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!impl.ready) {
    if (error) *error = "cannot create an event";
    return nullptr;
  }
  // The thread reports an empty string on success or the failure text. Create blocks on it, so
  // control and thread_id are set before any other call can use them.
  std::promise<std::string> started;
  auto result = started.get_future();
  impl.thread = std::thread([&impl, &started] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(kWindowClass)) {
      started.set_value("cannot register the window class");
      return;
    }
    WNDCLASSEXW cc{};
    cc.cbSize = sizeof(cc);
    cc.lpfnWndProc = ControlProc;
    cc.hInstance = instance;
    cc.lpszClassName = kControlClass;
    if (!RegisterClassExW(&cc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      started.set_value("cannot register the control class");
      return;
    }
    // HWND_MESSAGE makes it message-only: never shown, it runs calls, receives the quit message
    // and owns the clipboard.
    impl.control = CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!impl.control) {
      started.set_value("cannot create the control window");
      return;
    }
    impl.thread_id = GetCurrentThreadId();
    started.set_value({});
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);  // makes WM_CHAR of key presses
      DispatchMessageW(&msg);
    }
  });
  const std::string failure = result.get();
  if (!failure.empty()) {
    // The thread has already returned after set_value, so this join does not wait on the message
    // loop.
    impl.thread.join();
    if (error) *error = failure;
    return nullptr;
  }
  // Waits and timers are due to the millisecond, not to the 15.6 ms system tick.
  timeBeginPeriod(1);
  return host;
}

Win32Host::~Win32Host() {
  // Joinable only after a successful Create, the only path that called timeBeginPeriod, so the two
  // stay paired.
  if (impl_->thread.joinable()) {
    if (impl_->control) PostMessageW(impl_->control, kMsgQuit, 0, 0);
    impl_->thread.join();
    timeEndPeriod(1);
  }
  if (impl_->ready) CloseHandle(impl_->ready);
}

// On the message thread fn runs directly. From any other thread SendMessageW blocks until
// ControlProc has run it, so lambdas that capture locals by reference stay valid for the whole
// call.
void Win32Host::RunOnMessageThread(const std::function<void()>& fn) {
  if (GetCurrentThreadId() == impl_->thread_id) {
    fn();
  } else {
    SendMessageW(impl_->control, kMsgCall, 0, reinterpret_cast<LPARAM>(&fn));
  }
}

std::unique_ptr<kit::HostWindow> Win32Host::NewWindow(const kit::WindowSpec& spec) {
  // The State exists before the HWND so WindowProc can attach it at WM_NCCREATE. The unique_ptr
  // later passes to the Win32Window.
  auto state = std::make_unique<Win32Window::State>();
  state->host = impl_.get();
  state->style = spec.borderless ? WS_POPUP : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  state->ex_style = spec.borderless ? WS_EX_APPWINDOW : 0;
  if (spec.top_most) state->ex_style |= WS_EX_TOPMOST;
  kit::Rect client = spec.bounds;
  client.width = std::max(1, client.width);
  client.height = std::max(1, client.height);
  if (spec.centered) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centered in the work area: with a work area of 0..1920 and a width of 800, x = (1920 - 800)
    // / 2 = 560.
    client.x = work.left + (work.right - work.left - client.width) / 2;
    client.y = work.top + (work.bottom - work.top - client.height) / 2;
  }
  RECT outer{client.x, client.y, client.x + client.width, client.y + client.height};
  // spec.bounds describes the client area; this grows it to the outer rectangle that includes
  // caption and border for the chosen styles.
  AdjustWindowRectEx(&outer, state->style, FALSE, state->ex_style);
  {
    std::lock_guard lock(impl_->queue_mutex);
    // Ids come from next_id under the same lock that guards `windows`.
    state->id = impl_->next_id++;
  }
  const std::wstring title = Widen(spec.title);
  const std::wstring class_name = spec.system_class.empty() ? std::wstring(kWindowClass) : Widen(spec.system_class);
  Win32Window::State* raw = state.get();
  RunOnMessageThread([&] {
    if (!RegisterWindowClass(class_name.c_str())) return;
    raw->hwnd = CreateWindowExW(raw->ex_style, class_name.c_str(), title.c_str(), raw->style, outer.left, outer.top,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), raw);
    if (raw->hwnd) {
      // Text input starts off, as it does with every host: an edit box turns it on.
      ImmAssociateContextEx(raw->hwnd, nullptr, 0);
    }
  });
  // On failure the State is freed with its unique_ptr and was never entered into `windows`.
  if (!raw->hwnd) throw std::runtime_error("cannot create a window");
  {
    std::lock_guard lock(impl_->queue_mutex);
    impl_->windows[raw->id] = raw;
  }
  return std::make_unique<Win32Window>(*this, std::move(state));
}

// The queue is checked before every wait. Without a timeout the wait is INFINITE; with 0, an empty
// queue returns kTimeout without sleeping. With 50 ms of which 20 are spent, the next wait is 30
// ms.
kit::WaitResult Win32Host::WaitEvent(kit::Event& out, std::optional<std::uint32_t> timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    {
      std::lock_guard lock(impl_->queue_mutex);
      if (!impl_->queue.empty()) {
        out = std::move(impl_->queue.front());
        impl_->queue.pop_front();
        if (!impl_->queue.empty()) SetEvent(impl_->ready);  // the next wait must not sleep
        return kit::WaitResult::kEvent;
      }
    }
    DWORD wait = INFINITE;
    if (timeout_ms) {
      // Unsigned DWORD subtraction keeps `spent` right across a GetTickCount wraparound.
      const DWORD spent = GetTickCount() - start;
      if (spent >= *timeout_ms) return kit::WaitResult::kTimeout;
      wait = *timeout_ms - spent;
    }
    // A signal may be left over from an event already taken, so after waking the loop looks at the
    // queue again.
    if (WaitForSingleObject(impl_->ready, wait) == WAIT_TIMEOUT) {
      // One more look: a push can land between the last look and the timeout.
      std::lock_guard lock(impl_->queue_mutex);
      if (impl_->queue.empty()) return kit::WaitResult::kTimeout;
    }
  }
}

// Unlike Impl::Push, this does not call the input notify callback; it only queues kWake and
// signals the waiter.
void Win32Host::Wake() {
  kit::Event ev;
  ev.type = kit::EventType::kWake;
  {
    std::lock_guard lock(impl_->queue_mutex);
    impl_->queue.push_back(std::move(ev));
  }
  SetEvent(impl_->ready);
}

void Win32Host::SetInputNotify(std::function<void()> notify) {
  // Taking notify_mutex waits for a notify that is running in Push, so once this returns the old
  // callback is no longer being called.
  std::lock_guard lock(impl_->notify_mutex);
  impl_->notify = std::move(notify);
}

std::string Win32Host::ClipboardText() {
  std::string text;
  RunOnMessageThread([&] {
    // The control window is the clipboard owner. If the clipboard cannot be opened or holds no
    // Unicode text, the result is empty.
    if (!OpenClipboard(impl_->control)) return;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = Narrow(chars);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  });
  return text;
}

void Win32Host::SetClipboardText(const std::string& text) {
  const std::wstring wide = Widen(text);
  RunOnMessageThread([&] {
    if (!OpenClipboard(impl_->control)) return;
    EmptyClipboard();
    // The size includes the terminator: "ab" is 3 wchar_t, or 6 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* p = GlobalLock(mem)) {
        std::memcpy(p, wide.c_str(), bytes);
        GlobalUnlock(mem);
        // Once set, the clipboard owns the memory.
        if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
      } else {
        GlobalFree(mem);
      }
    }
    CloseClipboard();
  });
}

std::vector<kit::DisplayMode> Win32Host::DisplayModes() {
  std::vector<kit::DisplayMode> modes;
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  // Indices are asked in turn until the call fails. Modes that differ only in fields ModeOf does
  // not copy turn out equal and are kept once.
  for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &dm); ++i) {
    const kit::DisplayMode m = ModeOf(dm);
    if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
  }
  return modes;
}

kit::DisplayMode Win32Host::DesktopMode() {
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  // An all-default mode comes back when the current settings cannot be read.
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return {};
  return ModeOf(dm);
}

std::optional<kit::Image> Win32Host::Capture(std::uint32_t window_id) {
  std::optional<kit::Image> shot;
  RunOnMessageThread([&] {
    Win32Window::State* w = nullptr;
    {
      std::lock_guard lock(impl_->queue_mutex);
      auto it = impl_->windows.find(window_id);
      if (it != impl_->windows.end()) w = it->second;
    }
    if (!w) return;
    // Capture runs on the message thread, where UpdateWindow sends any pending WM_PAINT before the
    // pixels are read.
    UpdateWindow(w->hwnd);  // a frame presented but not yet painted is painted first
    RECT rc;
    GetClientRect(w->hwnd, &rc);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    // A zero-sized client area, such as that of a minimized window, gives nullopt.
    if (width <= 0 || height <= 0) return;
    // The window's own DC reads what the window system holds for the window; the screen
    // DC would read the display, which some systems (Wine) update a moment later.
    HDC screen = GetDC(w->hwnd);
    {
      DibSection dib(screen, width, height);
      if (dib.ok() && BitBlt(dib.dc, 0, 0, width, height, screen, 0, 0, SRCCOPY)) {
        GdiFlush();
        kit::Image img(width, height);
        // What a window shows is opaque; the DC leaves the top byte unset.
        for (int i = 0; i < width * height; ++i) img.data()[i] = dib.pixels()[i] | 0xFF000000u;
        shot = std::move(img);
      }
    }
    ReleaseDC(w->hwnd, screen);
  });
  return shot;
}

// --- windows ------------------------------------------------------------------------------

Win32Window::Win32Window(Win32Host& host, std::unique_ptr<State> state) : host_(host), state_(std::move(state)) {}

Win32Window::~Win32Window() {
  // DestroyWindow is sent to the message thread, which owns the window. The id leaves `windows`
  // only after that, under queue_mutex.
  host_.RunOnMessageThread([&] { DestroyWindow(state_->hwnd); });
  std::lock_guard lock(host_.impl_->queue_mutex);
  host_.impl_->windows.erase(state_->id);
}

std::uint32_t Win32Window::id() const { return state_->id; }
void* Win32Window::native_handle() const { return state_->hwnd; }

void Win32Window::Present(const kit::Image& frame, kit::Rect dirty) {
  // A layered window shows what ShowLayered gave it, so frames are ignored once it is layered.
  if (state_->layered) return;
  {
    std::lock_guard lock(state_->frame_mutex);
    kit::Image& f = state_->frame;
    // On a size change, such as the first frame after an empty one, the whole frame is copied and
    // the dirty area widens to cover all of it.
    if (f.width() != frame.width() || f.height() != frame.height()) {
      f = frame;
      dirty = {0, 0, frame.width(), frame.height()};
    } else {
      dirty = dirty.Intersect({0, 0, frame.width(), frame.height()});
      for (int y = dirty.y; y < dirty.y + dirty.height; ++y) {
        std::copy_n(frame.row(y) + dirty.x, dirty.width, f.row(y) + dirty.x);
      }
    }
  }
  if (dirty.Empty()) return;
  RECT r{dirty.x, dirty.y, dirty.x + dirty.width, dirty.y + dirty.height};
  // FALSE leaves the background unerased; only the dirty area is queued for WM_PAINT.
  InvalidateRect(state_->hwnd, &r, FALSE);
}

void Win32Window::SetVisible(bool visible) {
  host_.RunOnMessageThread([&] { ShowWindow(state_->hwnd, visible ? SW_SHOW : SW_HIDE); });
}

void Win32Window::SetBounds(kit::Rect r) {
  // r is a client rectangle, made outer in the same way as in NewWindow.
  RECT outer{r.x, r.y, r.x + r.width, r.y + r.height};
  AdjustWindowRectEx(&outer, state_->style, FALSE, state_->ex_style);
  host_.RunOnMessageThread([&] {
    SetWindowPos(state_->hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

kit::Rect Win32Window::Bounds() const {
  // The client origin in screen coordinates and the client size, the same form that SetBounds
  // takes.
  RECT rc{};
  GetClientRect(state_->hwnd, &rc);
  POINT origin{0, 0};
  ClientToScreen(state_->hwnd, &origin);
  return {origin.x, origin.y, rc.right - rc.left, rc.bottom - rc.top};
}

void Win32Window::SetTitle(const std::string& title) {
  const std::wstring wide = Widen(title);
  host_.RunOnMessageThread([&] { SetWindowTextW(state_->hwnd, wide.c_str()); });
}

void Win32Window::Minimize() {
  host_.RunOnMessageThread([&] { ShowWindow(state_->hwnd, SW_MINIMIZE); });
}

void Win32Window::Raise() {
  host_.RunOnMessageThread([&] {
    // A minimized window is restored first, so the raise and focus act on a window that is
    // visible.
    if (IsIconic(state_->hwnd)) ShowWindow(state_->hwnd, SW_RESTORE);
    BringWindowToTop(state_->hwnd);
    SetForegroundWindow(state_->hwnd);
    SetFocus(state_->hwnd);
  });
}

void Win32Window::SetTopMost(bool top_most) {
  host_.RunOnMessageThread([&] {
    SetWindowPos(state_->hwnd, top_most ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  });
}

void Win32Window::SetTextInput(std::optional<kit::Rect> area) {
  host_.RunOnMessageThread([&] {
    HWND hwnd = state_->hwnd;
    // Any high surrogate held from earlier input is dropped, so it cannot pair with a character
    // typed in the next field.
    state_->text_input = area.has_value();
    state_->high_surrogate = 0;
    if (!area) {
      ImmAssociateContextEx(hwnd, nullptr, 0);  // no input context: the IME stays off
      return;
    }
    // IACE_DEFAULT brings back the default input context that was detached when text input went
    // off.
    ImmAssociateContextEx(hwnd, nullptr, IACE_DEFAULT);
    if (HIMC imc = ImmGetContext(hwnd)) {
      // The composition window starts at the caret; the candidate list keeps off the field.
      COMPOSITIONFORM cf{};
      cf.dwStyle = CFS_POINT;
      cf.ptCurrentPos = {area->x, area->y};
      ImmSetCompositionWindow(imc, &cf);
      CANDIDATEFORM cand{};
      cand.dwStyle = CFS_EXCLUDE;
      // CFS_EXCLUDE keeps the candidate list out of rcArea, the field itself, and places it from
      // the point below the field.
      cand.ptCurrentPos = {area->x, area->y + area->height};
      cand.rcArea = {area->x, area->y, area->x + area->width, area->y + area->height};
      ImmSetCandidateWindow(imc, &cand);
      ImmReleaseContext(hwnd, imc);
    }
  });
}

void Win32Window::SetMouseCapture(bool capture) {
  host_.RunOnMessageThread([&] {
    if (capture) {
      SetCapture(state_->hwnd);
    } else if (GetCapture() == state_->hwnd) {
      ReleaseCapture();
    }
  });
}

// The picture becomes the window's content, with per-pixel alpha, at its current top-left; the
// window's size is taken from the picture. An empty picture returns false and changes nothing.
bool Win32Window::ShowLayered(const kit::Image& picture) {
  if (picture.empty()) return false;
  bool ok = false;
  host_.RunOnMessageThread([&] {
    HWND hwnd = state_->hwnd;
    HDC screen = GetDC(nullptr);
    {
      DibSection dib(screen, picture.width(), picture.height());
      if (dib.ok()) {
        // The kit's pixels are premultiplied 0xAARRGGBB, which is what AC_SRC_ALPHA wants.
        std::copy_n(picture.data(), static_cast<std::size_t>(picture.width()) * picture.height(), dib.pixels());
        GdiFlush();
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        POINT dst{wr.left, wr.top};
        SIZE size{picture.width(), picture.height()};
        POINT src{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = UpdateLayeredWindow(hwnd, screen, &dst, &size, dib.dc, &src, 0, &blend, ULW_ALPHA) != FALSE;
      }
    }
    ReleaseDC(nullptr, screen);
  });
  // Once any call has succeeded, `layered` stays true, and Present ignores frames from then on.
  state_->layered = state_->layered || ok;
  return ok;
}

}  // namespace brevlin::platform
