// One update tool keeps one file of the game folder (one TUpdateItem) up to date: it
// decides whether the file needs an update (MD5 against the item's Code), fetches it into
// a temporary file and installs it, copying a plain file or unpacking an archive. One
// class per source kind; CreateTool picks it.
//
// Downloaded content is installed only when it is what the item announces: with a Code,
// the file (for an archive, the member named FileName) must have that MD5, so an error
// page saved in place of the file is never installed. Every name that becomes a path
// (Path, FileName, archive members, the resource folder) must stay below its folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/server_items.h"
#include "update/update_hosts.h"

namespace brevlin {

// A download that is not what the item announces, or a name that would leave its folder:
// nothing was installed.
class UpdateRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TUpdateEvent = std::function<void(const TUpdateItem& UpdateItem)>;
using TPrintEvent = std::function<void(const TUpdateItem& UpdateItem, std::string_view Value)>;
using TProgressEvent = std::function<void(const TUpdateItem& UpdateItem, std::int32_t Total, std::int32_t Position)>;
using TCheckNeedUpdateEvent = std::function<void(const TUpdateItem& UpdateItem, bool& Need)>;

// What Download did: the file was current, the new content is installed, or the update
// failed (the reason in FailReason).
enum TDownloadResult : std::uint8_t { drCurrent, drInstalled, drFailed };

class TUpdateTool {
 public:
  // A tool of the class that serves AUpdateItem's DownKind; null for an unknown kind.
  // The item must outlive the tool (the net-disk tools change its Url).
  static std::unique_ptr<TUpdateTool> CreateTool(TUpdateItem& AUpdateItem, const UpdateHosts& Hosts = {});

  explicit TUpdateTool(TUpdateItem& AUpdateItem);
  virtual ~TUpdateTool();
  TUpdateTool(const TUpdateTool&) = delete;
  TUpdateTool& operator=(const TUpdateTool&) = delete;

  // The content's size as the source announced it (bytes, or pictures for an album).
  virtual std::int32_t GetSize() const = 0;
  // Finds the real download address where the source needs that.
  virtual void Prepare() {}
  // Fetches the content into TempFileName; true when it arrived.
  virtual bool DoDownload() = 0;

  // Does the item need an update: the target file missing, or its MD5 differing from
  // Code (letter case ignored); an empty Code accepts any existing file.
  bool CheckNeedUpdate();
  // Check, prepare, download, install. Throws what Setup and the download throw.
  TDownloadResult Download();
  // Installs a good download into the game folder (see the file comment); false when
  // there was nothing to install (an empty download). Throws UpdateRefused before
  // changing anything when the content or a name is refused.
  bool Setup();
  // The downloaded content without installing it: for an archive the extracted files (in
  // a fresh folder, ExtractPath), otherwise the temporary file; appended to List.
  void ExtractFiles(std::vector<std::filesystem::path>& List);
  // Deletes the temporary file if it exists.
  void DeleteFile();

  // The target folder (ending with a separator) and the target file.
  std::filesystem::path GetFullPath() const;
  std::filesystem::path GetFullName() const;

  TUpdateItem& UpdateItem() const { return FUpdateItem; }
  const std::filesystem::path& TempFileName() const { return FTempFileName; }
  const std::filesystem::path& ExtractPath() const { return FExtractPath; }
  bool FileIsOk() const { return FFileISOk; }
  // Why the last download failed, in a few words (empty when it did not fail).
  const std::string& FailReason() const { return FFailReason; }

  const std::filesystem::path& HomePath() const { return FHomePath; }
  void SetHomePath(std::filesystem::path Value) { FHomePath = std::move(Value); }
  // The resource folder, relative to the game folder.
  const std::string& ResourcePath() const { return FResourcePath; }
  void SetResourcePath(std::string Value) { FResourcePath = std::move(Value); }
  bool DeleteTempFile() const { return FDeleteTempFile; }
  void SetDeleteTempFile(bool Value) { FDeleteTempFile = Value; }

  TUpdateEvent OnBegin, OnEnd;
  TPrintEvent OnPrint;
  TProgressEvent OnProgress;
  // When set, replaces the built-in update decision.
  TCheckNeedUpdateEvent OnCheckNeedUpdateEvent;

 protected:
  void Print(std::string_view Text) const;
  // Raises OnProgress, never with a Position below one raised before in this download.
  void Progress(std::uint64_t Total, std::uint64_t Position);
  void ResetProgress() { FLastPosition = -1; }
  // Progress of a byte transfer; an announced total is kept as AnnouncedSize.
  void ByteProgress(std::uint64_t Received, std::optional<std::uint64_t> Total);
  std::int32_t AnnouncedSize() const { return FAnnouncedSize; }
  // After a finished transfer: FileIsOk := the temporary file is not empty; the result.
  bool TakeDownload();
  void SetFileIsOk(bool Value) { FFileISOk = Value; }
  void SetFailReason(std::string Value) { FFailReason = std::move(Value); }

 private:
  // Extracts the downloaded archive into a fresh folder; returns the member names.
  std::vector<std::string> ExtractArchiveFresh();
  // Throws UpdateRefused when the item has a Code and `file` does not match it.
  void CheckCode(const std::filesystem::path& file, std::string_view what) const;

  TUpdateItem& FUpdateItem;
  std::filesystem::path FExtractPath;
  std::filesystem::path FTempFileName;
  bool FFileISOk = false;
  std::filesystem::path FHomePath;
  std::string FResourcePath;
  bool FDeleteTempFile = true;
  std::int64_t FLastPosition = -1;
  std::int32_t FAnnouncedSize = 0;
  std::string FFailReason;
};

}  // namespace brevlin
