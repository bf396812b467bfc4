/*
 * Gathers folder facts on Windows: the usable drive roots, the install path kept under a fixed
 * registry key, and the plain subfolders of a folder. Each function turns the wide strings Windows
 * returns into UTF-8 through Utf8. On failure each one returns an empty result instead of
 * throwing.
 */
#include <windows.h>

#include <algorithm>

#include "platform/game_folders.h"

namespace brevlin::platform {
namespace {

// The first call only sizes the output and the second fills it. With n of -1 the input is
// zero-terminated and the terminating zero is written too, so it is popped afterwards. A size of 0
// means the conversion failed, which gives an empty string.
std::string Utf8(const wchar_t* s, int n = -1) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), size, nullptr, nullptr);
  if (n < 0) out.pop_back();  // the terminating zero
  return out;
}

}  // namespace

std::vector<std::string> DriveList() {
  std::vector<std::string> drives;
  wchar_t buf[512];
  DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buf)), buf);
  // When the buffer is too small the return value is the length needed, so n above 512 means the
  // list did not fit and no drives are reported.
  if (n == 0 || n > std::size(buf)) return drives;
  // The buffer holds zero-terminated roots such as "C:\" back to back and ends with an empty one;
  // each step skips a root and its zero.
  for (const wchar_t* root = buf; *root != L'\0'; root += wcslen(root) + 1) {
    UINT type = ::GetDriveTypeW(root);
    // Removable, fixed, network and RAM drives stay in the list.
    if (type == DRIVE_UNKNOWN || type == DRIVE_CDROM) continue;
    drives.push_back(Utf8(root));
  }
  return drives;
}

std::string InstalledGamePath() {
  HKEY key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norvik\\Zenthsaga", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  std::wstring value(1024, L'\0');
  DWORD type = 0;
  // The registry counts in bytes; on return this holds the bytes actually written.
  DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  LONG rc = ::RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
  ::RegCloseKey(key);
  // A value longer than 1024 characters gives a code other than success here, and so an empty
  // path.
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return Utf8(value.c_str(), static_cast<int>(value.size()));
}

std::vector<std::string> SearchableSubfolders(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW((folder / L"*.*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // Exactly "directory": hidden, system, read-only and reparse points stay out.
    if (found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name = Utf8(found.cFileName);
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  // Sorted by UTF-8 byte order, which is case-sensitive: "Zeta" comes before "alpha".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brevlin::platform
