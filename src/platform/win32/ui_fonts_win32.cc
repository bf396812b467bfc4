#include <windows.h>

#include <system_error>

#include "platform/ui_fonts.h"

namespace brevlin::platform {

std::vector<std::filesystem::path> UiFontFiles() {
  wchar_t dir[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  std::vector<std::filesystem::path> out;
  if (n == 0 || n >= MAX_PATH) return out;
  const std::filesystem::path fonts = std::filesystem::path(std::wstring(dir, n)) / L"Fonts";
  // Microsoft YaHei first (Vista and later), then SimSun, which every Chinese Windows has.
  for (const wchar_t* name : {L"msyh.ttc", L"msyh.ttf", L"simsun.ttc", L"simhei.ttf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(fonts / name, ec)) out.push_back(fonts / name);
  }
  return out;
}

}  // namespace brevlin::platform
