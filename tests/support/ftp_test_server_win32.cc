// Wine starts a Linux program named in CreateProcess itself, outside the Windows process
// list: no handle comes back to end it with, and Wine's pipes do not reach it. A file on
// disk carries the port over and, deleted, tells the script to end.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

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
  std::filesystem::path port_file;
};

FtpTestServer::FtpTestServer(const std::filesystem::path& root) : process_(std::make_unique<Process>()) {
  if (!UnderWine()) return;
  static std::atomic<int> serial{0};
  std::filesystem::path& port_file = process_->port_file;
  port_file = std::filesystem::temp_directory_path() /
              ("brevlin-ftp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++) + ".port");
  std::ofstream(port_file).close();
  const std::string folder = UnixName(root);
  const std::string port_name = UnixName(port_file);
  const std::wstring python = DosName("/usr/bin/python3");
  if (folder.empty() || port_name.empty() || python.empty()) return;

  // The script's lines hold no double quote, so quoting each argument whole is enough.
  std::wstring command =
      L"\"" + python + L"\" -c \"" + Widen(Script()) + L"\" \"" + Widen(folder) + L"\" \"" + Widen(port_name) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return;
  }
  Handle process(started.hProcess), thread(started.hThread);

  // Python and pyftpdlib start within a second or two; the bound only keeps a broken
  // interpreter from hanging the test.
  for (int tries = 0; tries < 600; ++tries) {
    std::ifstream in(port_file);
    std::string line;
    if (std::getline(in, line) && !in.eof()) {
      const int port = std::atoi(line.c_str());
      if (port > 0 && port < 65536) port_ = static_cast<std::uint16_t>(port);
      return;
    }
    Sleep(50);
  }
}

FtpTestServer::~FtpTestServer() {
  std::error_code ignored;
  if (!process_->port_file.empty()) std::filesystem::remove(process_->port_file, ignored);
}

}  // namespace brevlin::testing
