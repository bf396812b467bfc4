/*
 * Locates the temporary folder and the running executable, creates uniquely named empty files, and
 * reports a number for this instance. Failures throw std::system_error carrying the code from
 * GetLastError.
 */
#include <windows.h>

#include <random>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/platform_state.h"

namespace brevlin::platform {
namespace {

// Must run right after the failing call, before any other call can replace the thread's last
// error.
[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

std::wstring WidenUtf8(std::string_view s) {
  if (s.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

}  // namespace

std::filesystem::path TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  // A result above MAX_PATH is the size the path would need, meaning it did not fit.
  if (n == 0 || n > MAX_PATH) ThrowLastError("cannot find the temporary folder");
  return std::filesystem::path(std::wstring(buf, n));
}

// GetTempFileName keeps only three characters of the prefix; this keeps all of it and,
// like mkstemp, adds six random characters, creating the file so no one else can take it.
std::filesystem::path UniqueTempFile(std::string_view prefix) { return UniqueTempFile(prefix, {}); }

std::filesystem::path UniqueTempFile(std::string_view prefix, std::string_view suffix) {
  return UniqueFileIn(TempFolder(), prefix, suffix);
}

std::filesystem::path UniqueFileIn(const std::filesystem::path& folder, std::string_view prefix,
                                   std::string_view suffix) {
  static constexpr wchar_t kChars[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // The upper bound stops before kChars' terminating zero, so only the 62 letters and digits are
  // drawn.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kChars) - 2);
  const std::wstring wide_prefix = WidenUtf8(prefix);
  const std::wstring wide_suffix = WidenUtf8(suffix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = wide_prefix;
    for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
    name += wide_suffix;
    std::filesystem::path file = folder / name;
    // CREATE_NEW fails when the name already exists, so the check and the claim happen in one
    // step. A share mode of 0 keeps the file exclusive while it is open.
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return file;
    }
    // Only a name clash leads to another try. After 100 clashes in a row, errc::file_exists is
    // thrown.
    if (::GetLastError() != ERROR_FILE_EXISTS) ThrowLastError("cannot create a temporary file");
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists), "cannot create a temporary file");
}

std::filesystem::path ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // A truncated path returns the full buffer size, so the buffer doubles, from 260 to 520 to
    // 1040, until n is smaller.
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) ThrowLastError("cannot find the running executable");
    if (n < buf.size()) return std::filesystem::path(buf.substr(0, n));
    buf.resize(buf.size() * 2);  // truncated: the path is longer than the buffer
  }
}

std::filesystem::path ExecutableFolder() { return ExecutablePath().parent_path(); }

std::uint64_t InstanceNumber() {
  // A nonzero window value in the shared state serves as the number; otherwise the process id
  // does.
  std::uintptr_t window = State().InstanceWindow.load(std::memory_order_relaxed);
  if (window != 0) return window;
  return ::GetCurrentProcessId();
}

}  // namespace brevlin::platform
