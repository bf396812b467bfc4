/*
 * Makes a Windows desktop shortcut (.lnk) to a program. CreateDesktopLink names the file after the
 * UTF-8 title, fills a shell link with the target, its folder as the working folder, the title as
 * description and the target's first icon, then saves it through IPersistFile, all inside a COM
 * scope that lasts the call.
 */
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/desktop_link.h"
#include "platform/win32/com_support.h"
#include "platform/win32/wide_text.h"

namespace brevlin::platform {

std::filesystem::path DesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  // An empty path when the shell cannot name the desktop folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path))) return {};
  return std::filesystem::path(path);
}

std::filesystem::path DesktopLinkName(std::string_view Title) { return WideFromUtf8(Title) + L".lnk"; }

TDesktopLinkResult CreateDesktopLink(const std::filesystem::path& Folder, const std::filesystem::path& Target,
                                     std::string_view Title) {
  const std::filesystem::path link = Folder / DesktopLinkName(Title);
  std::error_code ec;
  // An existing link is left untouched and reported as existed; an error from exists counts as no
  // link, so creation is tried.
  if (std::filesystem::exists(link, ec)) return TDesktopLinkResult::dlExisted;
  ComScope com;
  ComPtr<IShellLinkW> shell;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(shell.out())))) {
    return TDesktopLinkResult::dlFailed;
  }
  shell->SetPath(Target.c_str());
  shell->SetWorkingDirectory(Target.parent_path().c_str());
  shell->SetDescription(WideFromUtf8(Title).c_str());
  shell->SetIconLocation(Target.c_str(), 0);
  ComPtr<IPersistFile> file;
  if (FAILED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out())))) {
    return TDesktopLinkResult::dlFailed;
  }
  return SUCCEEDED(file->Save(link.c_str(), FALSE)) ? TDesktopLinkResult::dlCreated : TDesktopLinkResult::dlFailed;
}

}  // namespace brevlin::platform
