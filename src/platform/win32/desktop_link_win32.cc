#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/desktop_link.h"

namespace brevlin::platform {

namespace {

// One initialisation of COM for the call, undone on every way out.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

std::wstring Wide(std::string_view Utf8) {
  if (Utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), out.data(), n);
  return out;
}

}  // namespace

std::filesystem::path DesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path))) return {};
  return std::filesystem::path(path);
}

std::filesystem::path DesktopLinkName(std::string_view Title) { return Wide(Title) + L".lnk"; }

TDesktopLinkResult CreateDesktopLink(const std::filesystem::path& Folder, const std::filesystem::path& Target,
                                     std::string_view Title) {
  const std::filesystem::path link = Folder / DesktopLinkName(Title);
  std::error_code ec;
  if (std::filesystem::exists(link, ec)) return TDesktopLinkResult::dlExisted;
  ComScope com;
  ComPtr<IShellLinkW> shell;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(shell.out())))) {
    return TDesktopLinkResult::dlFailed;
  }
  shell->SetPath(Target.c_str());
  shell->SetWorkingDirectory(Target.parent_path().c_str());
  shell->SetDescription(Wide(Title).c_str());
  shell->SetIconLocation(Target.c_str(), 0);
  ComPtr<IPersistFile> file;
  if (FAILED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out())))) {
    return TDesktopLinkResult::dlFailed;
  }
  return SUCCEEDED(file->Save(link.c_str(), FALSE)) ? TDesktopLinkResult::dlCreated : TDesktopLinkResult::dlFailed;
}

}  // namespace brevlin::platform
