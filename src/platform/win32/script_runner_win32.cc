/*
 * Runs a script in the background as a Windows batch file. The text is converted to code page 936,
 * written to a new file with a random stem, and handed to a hidden, idle-priority cmd.exe that is
 * not waited for. A failed Win32 call surfaces as std::system_error carrying the last error code,
 * and a text that does not convert surfaces as ScriptError.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/script_runner.h"
#include "platform/script_runner_name.h"

namespace brevlin::platform {
namespace {

// Must come straight after the failing call, before anything else can overwrite the last error.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : FHandle(handle) {}
  ~Handle() {
    if (FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr) CloseHandle(FHandle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

std::filesystem::path WriteScript(const std::string& text, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / (RandomScriptStem() + ".bat");
  // CREATE_NEW fails rather than overwrite a file whose random name already exists, and no sharing
  // keeps others out while writing. The handle closes when the function returns, before the script
  // is started.
  const Handle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.Get() == INVALID_HANDLE_VALUE) Fail("cannot create the script " + file.string());
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!WriteFile(handle.Get(), text.data() + done, chunk, &written, nullptr) || written == 0) {
      Fail("cannot write the script " + file.string());
    }
    done += written;
  }
  return file;
}

void StartDetached(const std::filesystem::path& script) {
  std::wstring command = L"cmd.exe /c \"" + script.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    Fail("cannot start the script " + script.string());
  }
  // The child keeps running on its own; closing both handles only gives up this process's hold on
  // it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

ScriptDialect NativeScriptDialect() { return ScriptDialect::WindowsBatch; }

std::filesystem::path RunScriptDetached(const ScriptText& script, const std::filesystem::path& folder) {
  const std::optional<std::string> text = Utf8ToAnsiExact(script.Text(ScriptDialect::WindowsBatch));
  if (!text) throw ScriptError("the script has a name without a code page 936 form");
  // An empty folder means the temporary folder; the script file's path is returned and the file is
  // not deleted here.
  const std::filesystem::path file = WriteScript(*text, folder.empty() ? TempFolder() : folder);
  StartDetached(file);
  return file;
}

}  // namespace brevlin::platform
