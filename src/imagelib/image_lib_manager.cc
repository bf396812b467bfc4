/*
 * Keeps the registry of reader libraries behind one recursive mutex. RegisterLibrary files a
 * library under three maps: the given key, its upper-cased file name and the key without
 * extension. LibraryCreated separately appends it to a creation-ordered list, and
 * UnregisterLibrary drops it from all four. Download requests go to OnAddDownloadImage when it is
 * bound, and are logged either way through the optional debug sink.
 */
#include "imagelib/image_lib_manager.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "imagelib/path_names.h"
#include "imagelib/wil.h"

namespace brevlin::WIL {

namespace {
// A missing key yields the value-initialised mapped type (nullptr or an empty string), so a stored
// null and an absent key look alike.
template <typename Map>
typename Map::mapped_type Lookup(const Map& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? typename Map::mapped_type{} : it->second;
}

template <typename Map>
void EraseValue(Map& m, TWMImages* lib) {
  // Scans the whole map and removes every key that holds lib, so a library filed under several
  // keys leaves all of them.
  std::erase_if(m, [lib](const auto& kv) { return kv.second == lib; });
}
}  // namespace

// Each map is overwritten only at its own key: a different library already under Key with another
// file name keeps its full-name entry.
void TWMImageLibManager::RegisterLibrary(const std::string& Key, TWMImages* Library) {
  std::lock_guard lock(FLock);
  FLibs[Key] = Library;
  FFullNameLibs[UpperAscii(Library->FileName())] = Library;
  FMiniUseLibs[ChangeFileExt(Key, "")] = Library;
}

void TWMImageLibManager::UnregisterLibrary(TWMImages* Library) {
  std::lock_guard lock(FLock);
  EraseValue(FLibs, Library);
  EraseValue(FMiniUseLibs, Library);
  EraseValue(FFullNameLibs, Library);
  std::erase(FAllLibs, Library);
}

TWMImages* TWMImageLibManager::FindLib(const std::string& Key) const {
  std::lock_guard lock(FLock);
  return Lookup(FLibs, Key);
}

TWMImages* TWMImageLibManager::FindMiniUseLib(const std::string& KeyWithoutExt) const {
  std::lock_guard lock(FLock);
  return Lookup(FMiniUseLibs, KeyWithoutExt);
}

TWMImages* TWMImageLibManager::FindFullNameLib(const std::string& UpperFullPath) const {
  std::lock_guard lock(FLock);
  return Lookup(FFullNameLibs, UpperFullPath);
}

void TWMImageLibManager::AddDownloadImage(const std::string& FileName, std::int32_t ImageIndex, bool Important) {
  char text[512];
  if (OnAddDownloadImage) {
    OnAddDownloadImage(FileName, ImageIndex, Important);
    // The text differs by whether a handler is bound; a file name too long for the 512-byte buffer
    // is cut short by snprintf.
    std::snprintf(text, sizeof text, "请求下载文件:%s ,图片序号:%d 。 OK!", FileName.c_str(), ImageIndex);
  } else {
    std::snprintf(text, sizeof text, "在没有绑定请求回调下 请求下载文件:%s ,图片序号:%d  无效", FileName.c_str(),
                  ImageIndex);
  }
  DebugLog(text);
}

void TWMImageLibManager::SetMiniOpend(bool Value) {
  FMiniOpend = Value;
  DebugLog(Value ? "设置微端功能开启" : "设置微端功能关闭");
}

void TWMImageLibManager::SetPassWord(const std::string& UpperPath, const std::string& Password) {
  std::lock_guard lock(FLock);
  FPassWordList[UpperPath] = Password;
}

std::string TWMImageLibManager::PassWord(const std::string& UpperPath) const {
  std::lock_guard lock(FLock);
  return Lookup(FPassWordList, UpperPath);
}

void TWMImageLibManager::SetPartInfo(const std::string& UpperPath, TImageFilePartInfoLite* Info) {
  std::lock_guard lock(FLock);
  FPartInfo[UpperPath] = Info;
}

TImageFilePartInfoLite* TWMImageLibManager::PartInfo(const std::string& UpperPath) const {
  std::lock_guard lock(FLock);
  return Lookup(FPartInfo, UpperPath);
}

std::vector<TWMImages*> TWMImageLibManager::Libraries() const {
  std::lock_guard lock(FLock);
  // Returns a copy taken under the lock, so the caller can walk it while libraries are created or
  // destroyed.
  return FAllLibs;
}

void TWMImageLibManager::LibraryCreated(TWMImages* Library) {
  std::lock_guard lock(FLock);
  FAllLibs.push_back(Library);
}

void TWMImageLibManager::DebugLog(std::string_view Text) const {
  if (FDebugLog) FDebugLog(Text);
}

void TWMImageLibManager::Reset() {
  std::lock_guard lock(FLock);
  OnAddDownloadImage = nullptr;
  OnReLoadFinished = nullptr;
  FMiniOpend = false;
  FMiniImageFile.clear();
  FPartInfo.clear();
  FPassWordList.clear();
  FDebugLog = nullptr;
}

}  // namespace brevlin::WIL
