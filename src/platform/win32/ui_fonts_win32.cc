#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/ui_fonts.h"

namespace brevlin::platform {

namespace {

std::filesystem::path WindowsFontsFolder() {
  wchar_t dir[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::filesystem::path(std::wstring(dir, n)) / L"Fonts";
}

// The "fonts" folder beside the executable: where a system without a Chinese font (Wine,
// a Western Windows without the East Asian fonts) gets one shipped with the program.
std::filesystem::path BundledFontsFolder() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return {};
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  return std::filesystem::path(exe).parent_path() / L"fonts";
}

bool IsFontFile(const std::filesystem::path& p) {
  std::wstring ext = p.extension().wstring();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
  return ext == L".ttf" || ext == L".ttc" || ext == L".otf";
}

}  // namespace

std::vector<std::filesystem::path> UiFontFiles() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  if (const auto fonts = WindowsFontsFolder(); !fonts.empty()) {
    // Microsoft YaHei first (Vista and later), then SimSun, which every Chinese Windows has.
    for (const wchar_t* name : {L"msyh.ttc", L"msyh.ttf", L"simsun.ttc", L"simhei.ttf"}) {
      if (std::filesystem::is_regular_file(fonts / name, ec)) out.push_back(fonts / name);
    }
  }
  if (const auto bundled = BundledFontsFolder(); !bundled.empty()) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(bundled, ec)) {
      if (entry.is_regular_file(ec) && IsFontFile(entry.path())) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

}  // namespace brevlin::platform
