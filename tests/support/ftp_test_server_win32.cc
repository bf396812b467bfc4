// Wine starts a Linux program named in CreateProcess itself, outside the Windows process
// list: no handle comes back to end it with, so the script ends when its standard input
// closes.
#include <windows.h>

#include <cstdlib>

#include "support/ftp_test_server.h"
#include "support/under_wine.h"

namespace brevlin::testing {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct HeapFreer {
  void operator()(void* p) const { HeapFree(GetProcessHeap(), 0, p); }
};

// Wine's own conversions between its drive letters and Linux paths.
std::string UnixName(const std::filesystem::path& file) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!to_unix) return {};
  std::unique_ptr<char, HeapFreer> name(to_unix(file.wstring().c_str()));
  return name ? std::string(name.get()) : std::string();
}

std::wstring DosName(const char* unix_name) {
  using ToDos = wchar_t*(CDECL*)(const char*);
  auto to_dos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!to_dos) return {};
  std::unique_ptr<wchar_t, HeapFreer> name(to_dos(unix_name));
  return name ? std::wstring(name.get()) : std::wstring();
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

struct FtpTestServer::Process {
  Handle input;  // the script's standard input: closing it ends the script
};

FtpTestServer::FtpTestServer(const std::filesystem::path& root) : process_(std::make_unique<Process>()) {
  if (!UnderWine()) return;
  const std::string folder = UnixName(root);
  const std::wstring python = DosName("/usr/bin/python3");
  if (folder.empty() || python.empty()) return;

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return;
  Handle child_in(in_read);
  process_->input.reset(in_write);
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return;
  Handle child_out(out_write), output(out_read);
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  // The script's lines hold no double quote, so quoting each argument whole is enough.
  std::wstring command = L"\"" + python + L"\" -c \"" + Widen(Script()) + L"\" \"" + Widen(folder) + L"\" stdin";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in.get();
  startup.hStdOutput = child_out.get();
  startup.hStdError = child_out.get();
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    return;
  }
  Handle process(started.hProcess), thread(started.hThread);
  child_in.reset();
  child_out.reset();

  std::string line;
  char c;
  DWORD n = 0;
  while (ReadFile(output.get(), &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
  const int port = std::atoi(line.c_str());
  if (port > 0 && port < 65536) port_ = static_cast<std::uint16_t>(port);
}

FtpTestServer::~FtpTestServer() = default;

}  // namespace brevlin::testing
