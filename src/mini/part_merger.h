// The merge stage of the micro-client: downloaded parts wait in a queue, the merge thread
// writes each into its local library, locks the library and tells the game clients to
// reload it; parts for a locked library are parked in a file until every client has
// reported the reload or ten seconds have passed. The download manager owns one
// TPartMerger and drives it from its threads:
//   workers        AddWaitMerge (the downloaded part), after setting the part PsMerge
//   merge thread   RunMergePass in a loop (ProcessWaitMergeList plus error trace)
//   manager        ProcessUnlockList each pass; ClientReloaded for reload reports
//   main thread    AddClientToLocks / RemoveClientFromLocks on connect / disconnect
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sync_obj.h"
#include "imagelib/stream.h"
#include "mini/mini_res_file_info.h"
#include "mini/mini_res_request.h"
#include "mini/res_name.h"
#include "mini/sort_list.h"
#include "platform/clock.h"

namespace brevlin {

// How long a library stays locked when not every client reports its reload.
inline constexpr std::uint32_t kLockTimeoutMs = 10000;
// After this long without an unlock pass, the manager waits for the lock list.
inline constexpr std::uint32_t kUnlockWaitMs = 500;

// The trace hook of the micro-client (text, verbosity).
using TMiniTrace = std::function<void(std::string_view Text, int Verbosity)>;
using TBroadCast = std::function<void(std::int32_t IDent, std::string_view FileName)>;

// One locked library.
struct TLockFileEntry {
  TResName FileName;             // the library just written
  std::uint32_t ClientMask = 0;  // clients that have reloaded it
  std::uint32_t LockTime = 0;    // tick when the lock was taken
};

using TLockFileList = TGList<std::unique_ptr<TLockFileEntry>>;

// The library path and part number a merge entry's name stands for: ".DATA<n>" gives a
// DATA library, anything else a WZL library; a number that does not parse is -1.
struct TMergeTarget {
  TResName LibraryPath;
  std::int32_t Part = -1;
};
TMergeTarget ParseMergeName(const TResName& FileName);

// One downloaded part waiting for the merge: its data in memory, or none once parked in
// the part file named after the request.
struct TMergeEntry {
  std::optional<std::vector<std::uint8_t>> Data;
  TResName FileName;    // library path with the part number appended ("Data/Vorgue.wzl3")
  TMergeTarget Target;  // what FileName stands for, read once when the part is queued
};

class TPartMerger {
 public:
  struct Hooks {
    TMiniTrace Trace;                         // debug traces (discarded when empty)
    TBroadCast BoardCastIdent;                // notices to every client
    const platform::IClock* Clock = nullptr;  // lock times (the system clock when null)
  };

  // Library names are resolved below HomeFolder (the game folder).
  TPartMerger(TMiniResFilePackage& Package, std::filesystem::path HomeFolder, Hooks Hooks);
  TPartMerger(const TPartMerger&) = delete;
  TPartMerger& operator=(const TPartMerger&) = delete;

  // Producers (download workers): queue a downloaded part.
  void AddWaitMerge(TResName FileName, std::vector<std::uint8_t> Data);

  // Merge thread: one pass over the waiting parts. A part whose merge fails is traced and
  // dropped, and the pass goes on with the others.
  void ProcessWaitMergeList();
  // ProcessWaitMergeList with the merge thread's handling of escaping errors (a trace).
  void RunMergePass();
  // Merge thread: whether a part that has been taken into the pass's list waits for a
  // library that is not locked (one the next pass would merge).
  bool HasMergeableWork();
  // Merges one part into its library, locks it and announces it. False when nothing was
  // merged (the library or part is unknown, or the merge failed and was traced).
  bool MergePart(const TResName& LibraryPath, TStream& Data, std::int32_t Part);
  // Whether a lock entry with exactly this path (its text) exists (caller holds the
  // list's lock).
  bool IsFileLocked(const TResName& LibraryPath) const;
  // Parts for a locked library stay in memory while all waiting parts together hold no
  // more than Bytes; beyond that they are parked in part files. 0 (the default) parks
  // every such part at once.
  void SetParkAbove(std::size_t Bytes) { FParkAbove = Bytes; }

  // Manager thread: releases libraries that every client has reloaded (mask equals
  // ClientFlag) or that have been locked for more than ten seconds. Returns how many
  // were released, or -1 when the step was skipped because a merge held the list.
  int ProcessUnlockList(std::uint32_t ClientFlag);
  // Manager thread: a client reports that it has reloaded FileName (compared by key).
  void ClientReloaded(std::uint32_t ClientNumber, const TResName& FileName, std::uint32_t ClientFlag);
  // Main thread: a client connects (counts as reloaded for every current lock) or leaves.
  void AddClientToLocks(std::uint32_t ClientNumber);
  void RemoveClientFromLocks(std::uint32_t ClientNumber);

  TOwningDoubleList<TMergeEntry>& WaitMergerFileList() { return m_WaitMergerFileList; }
  TLockFileList& LockFileList() { return m_LockFileList; }
  const std::filesystem::path& HomeFolder() const { return FHomeFolder; }

  // Counters for the operator tools and tests.
  std::int32_t MergedCount() const { return FMerged; }
  std::int32_t FailedCount() const { return FFailed; }

 private:
  // Handles one entry under the lock list's lock; true when it is done with.
  bool ProcessEntry(TMergeEntry& Entry);
  bool DoMergePart(const TResName& LibraryPath, const std::filesystem::path& Path, TStream& Data, std::int32_t Part);
  void Trace(std::string_view Text, int Verbosity = 1) const;
  std::uint32_t Now() const;

  TMiniResFilePackage& m_ResVerPack;
  std::filesystem::path FHomeFolder;
  Hooks FHooks;
  TOwningDoubleList<TMergeEntry> m_WaitMergerFileList;
  TLockFileList m_LockFileList;
  std::uint32_t m_LastProcessUnLockTime = 0;
  std::size_t FParkAbove = 0;
  std::size_t FHeldBytes = 0;  // merge thread: data of the waiting parts kept in memory
  std::atomic<std::int32_t> FMerged{0};
  std::atomic<std::int32_t> FFailed{0};
};

}  // namespace brevlin
