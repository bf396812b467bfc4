#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "platform/process.h"

namespace brevlin::platform {

TSpawnResult SpawnClient(const TSpawnRequest& Request) {
  STARTUPINFOA startup{};
  GetStartupInfoA(&startup);
  // The launcher's own start-up information with the fill attribute alone in force.
  startup.wShowWindow = SW_SHOW;
  startup.dwFlags = STARTF_USEFILLATTRIBUTE;
  startup.dwFillAttribute = 0x18;
  PROCESS_INFORMATION info{};
  std::string commandLine = Request.CommandLine;
  const std::string folder = Request.Folder.string();
  // Nothing of the launcher's is handed down: the client needs none of its handles, and an
  // inherited one (a log file, a socket) would stay open for as long as the client runs.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return {false, 0, static_cast<int>(GetLastError())};
  }
  HANDLE handle = OpenProcess(PROCESS_ALL_ACCESS, FALSE, info.dwProcessId);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  if (handle == nullptr) return {false, 0, static_cast<int>(GetLastError())};
  return {true, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)), 0};
}

bool ClientEnded(std::uint64_t Id) {
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(Id));
  DWORD code = 0;
  if (Id != 0 && GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE) return false;
  if (Id != 0) CloseHandle(handle);
  return true;
}

std::filesystem::path FindOnPath(const std::string& Program) {
  char found[MAX_PATH] = {};
  if (SearchPathA(nullptr, Program.c_str(), ".exe", MAX_PATH, found, nullptr) == 0) return {};
  return std::filesystem::path(found);
}

}  // namespace brevlin::platform
