// The registry of reader libraries (namespace WIL): every opened library under its keys,
// the per-library passwords and part bookkeeping, and the hand-over of readers' download
// requests to whoever serves them (the micro-client). The process's one is in
// imagelib/imagelib_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin::WIL {

class TWMImages;

// Part bookkeeping of a library that the game side fills; the launcher never creates one.
struct TImageFilePartInfoLite {
  void* FPartIndex = nullptr;
  void* FPartRequestTick = nullptr;
};

using TOnAddDownloadImage = std::function<void(const std::string& FileName, std::int32_t ImageIndex, bool Important)>;
using TOnReloadFinished = std::function<void(const std::string& FileName)>;
using TDebugLog = std::function<void(std::string_view Text)>;

class TWMImageLibManager {
 public:
  TWMImageLibManager() = default;
  TWMImageLibManager(const TWMImageLibManager&) = delete;
  TWMImageLibManager& operator=(const TWMImageLibManager&) = delete;

  // Registers a library under Key (and its full path and the key without extension);
  // registering again replaces the entries.
  void RegisterLibrary(const std::string& Key, TWMImages* Library);
  // Forgets a library that is being destroyed, under every key that names it.
  void UnregisterLibrary(TWMImages* Library);

  TWMImages* FindLib(const std::string& Key) const;
  TWMImages* FindMiniUseLib(const std::string& KeyWithoutExt) const;
  TWMImages* FindFullNameLib(const std::string& UpperFullPath) const;

  // A reader lacks image ImageIndex of FileName: hands the request to OnAddDownloadImage.
  void AddDownloadImage(const std::string& FileName, std::int32_t ImageIndex, bool Important);

  bool MiniOpend() const { return FMiniOpend; }
  void SetMiniOpend(bool Value);

  TOnAddDownloadImage OnAddDownloadImage;
  TOnReloadFinished OnReLoadFinished;

  // Passwords and part bookkeeping, keyed by the upper-cased library path.
  void SetPassWord(const std::string& UpperPath, const std::string& Password);
  std::string PassWord(const std::string& UpperPath) const;
  void SetPartInfo(const std::string& UpperPath, TImageFilePartInfoLite* Info);
  TImageFilePartInfoLite* PartInfo(const std::string& UpperPath) const;

  // Every TWMImages that exists, in creation order.
  std::vector<TWMImages*> Libraries() const;
  void LibraryCreated(TWMImages* Library);

  // Debug texts of the unit; without a sink they are discarded.
  void SetDebugLog(TDebugLog Log) { FDebugLog = std::move(Log); }
  void DebugLog(std::string_view Text) const;

  std::size_t LibCount() const { return FLibs.size(); }

  // Forgets the events, the micro-client switch, the passwords, the part bookkeeping and
  // the debug sink. Libraries that still exist stay registered (they unregister
  // themselves when they are destroyed).
  void Reset();

 private:
  mutable std::recursive_mutex FLock;
  std::map<std::string, TWMImages*> FLibs;
  std::map<std::string, TWMImages*> FMiniUseLibs;
  std::map<std::string, TWMImages*> FFullNameLibs;
  bool FMiniOpend = false;
  std::map<std::string, std::string> FMiniImageFile;  // the game side's table; empty here
  std::map<std::string, TImageFilePartInfoLite*> FPartInfo;
  std::map<std::string, std::string> FPassWordList;
  std::vector<TWMImages*> FAllLibs;
  TDebugLog FDebugLog;
};

}  // namespace brevlin::WIL
