/*
 * Moves downloaded parts from the wait list into their local libraries and keeps the locks that
 * follow each merge. AddWaitMerge queues a part with its target already parsed from its name. Each
 * pass of ProcessWaitMergeList merges the parts whose library is unlocked, and parks or keeps the
 * others. DoMergePart adds a lock entry for each library it merges; the client calls set bits in
 * those entries, and ProcessUnlockList removes them, which lets the held parts through on a later
 * pass. Lock entries are read and changed under m_LockFileList.CriticalSection, which the merge
 * pass takes once per entry.
 */
#include "mini/part_merger.h"

#include <charconv>
#include <mutex>

#include "imagelib/path_names.h"
#include "mini/mini_texts.h"
#include "mini/wzl_merge.h"
#include "platform/clock.h"

namespace brevlin {

using mini_texts::FormatText;

// The key's extension picks the kind of library. When its second character is 'D', the digits are
// read from offset 5 (".DATA"); otherwise they are read from offset 4 (".WZL"). For
// "Data/Vorgue.wzl3" the key extension is ".WZL3", so LibraryPath is "Data/Vorgue.wzl" and Part is
// 3. No digits, trailing characters, a sign, or an out-of-range number all leave Part at -1, and
// DoMergePart refuses that value.
TMergeTarget ParseMergeName(const TResName& FileName) {
  const std::string_view ext = FileName.KeyExt();
  const bool data = ext.size() >= 2 && ext[1] == 'D';
  const std::size_t digitsAt = data ? 5 : 4;
  TMergeTarget target;
  target.LibraryPath = FileName.WithExt(data ? ".data" : ".wzl");
  if (ext.size() > digitsAt) {
    const char* first = ext.data() + digitsAt;
    const char* last = ext.data() + ext.size();
    std::int32_t part = -1;
    auto [end, ec] = std::from_chars(first, last, part);
    if (ec == std::errc() && end == last && part >= 0) target.Part = part;
  }
  return target;
}

TPartMerger::TPartMerger(TMiniResFilePackage& Package, std::filesystem::path HomeFolder, Hooks Hooks)
    : m_ResVerPack(Package), FHomeFolder(std::move(HomeFolder)), FHooks(std::move(Hooks)) {}

void TPartMerger::Trace(std::string_view Text, int Verbosity) const {
  if (FHooks.Trace) FHooks.Trace(Text, Verbosity);
}

std::uint32_t TPartMerger::Now() const { return (FHooks.Clock ? *FHooks.Clock : platform::SystemClock()).Ticks(); }

void TPartMerger::AddWaitMerge(TResName FileName, std::vector<std::uint8_t> Data) {
  auto entry = std::make_unique<TMergeEntry>();
  entry->Target = ParseMergeName(FileName);
  entry->FileName = std::move(FileName);
  entry->Data = std::move(Data);
  m_WaitMergerFileList.Append(std::move(entry));
}

bool TPartMerger::IsFileLocked(const TResName& LibraryPath) const {
  for (const auto& lock : m_LockFileList) {
    if (lock->FileName.Text() == LibraryPath.Text()) return true;
  }
  return false;
}

// After Flush, FHeldBytes is counted again from the entries that still hold data. Parts parked on
// an earlier pass therefore count nothing, and the park threshold covers the whole pass.
void TPartMerger::ProcessWaitMergeList() {
  m_WaitMergerFileList.Flush();
  FHeldBytes = 0;
  for (std::int32_t i = 0; i < m_WaitMergerFileList.Count(); ++i) {
    const TMergeEntry& entry = *m_WaitMergerFileList.Item(i);
    if (entry.Data) FHeldBytes += entry.Data->size();
  }
  // Walking from the end lets Take(i) remove an entry without shifting the entries not yet
  // visited. Taking the lock per entry lets ProcessUnlockList and ClientReloaded run between two
  // merges.
  for (std::int32_t i = m_WaitMergerFileList.Count() - 1; i >= 0; --i) {
    std::lock_guard lock(m_LockFileList.CriticalSection);
    // Starts true, so an entry whose handling threw is taken out. Only a false from ProcessEntry,
    // meaning the library is locked, keeps the entry for a later pass.
    bool done = true;
    // A part that fails is dropped and the pass goes on: the parts behind it may belong
    // to other libraries and nothing else would bring them here again.
    try {
      done = ProcessEntry(*m_WaitMergerFileList.Item(i));
    } catch (const std::exception& e) {
      Trace(FormatText(mini_texts::kMergePassError, e.what()));
    } catch (...) {
      Trace(FormatText(mini_texts::kMergePassError, "unknown error"));
    }
    if (done) m_WaitMergerFileList.Take(i);
  }
}

bool TPartMerger::HasMergeableWork() {
  std::lock_guard lock(m_LockFileList.CriticalSection);
  for (std::int32_t i = 0; i < m_WaitMergerFileList.Count(); ++i) {
    if (!IsFileLocked(m_WaitMergerFileList.Item(i)->Target.LibraryPath)) return true;
  }
  return false;
}

void TPartMerger::RunMergePass() {
  try {
    ProcessWaitMergeList();
  } catch (const std::exception& e) {
    Trace(FormatText(mini_texts::kMergePassError, e.what()));
  }
}

// True drops the entry: it was merged, refused, or its parked file is gone. False keeps it while
// its library is locked. An exception also ends in the entry being dropped by the caller.
bool TPartMerger::ProcessEntry(TMergeEntry& Entry) {
  const TMergeTarget& target = Entry.Target;
  const auto libraryRel = SafeRelativePath(target.LibraryPath.Text());
  const auto parkedRel = SafeRelativePath(Entry.FileName.Text());
  TImageFilePartInfo* info = nullptr;
  if (!libraryRel || !parkedRel) {
    // A name that would reach outside the game folder is never written; the part is
    // marked as one that cannot be served, so it is not fetched again.
    Trace(FormatText(mini_texts::kMergeUnsafeName, Entry.FileName.Text().c_str()));
    ++FFailed;
    if (m_ResVerPack.TryGetImagePartInfo(target.LibraryPath, info)) info->SetPartStat(target.Part, psError);
    return true;
  }
  const std::filesystem::path parked = FHomeFolder / *parkedRel;

  if (IsFileLocked(target.LibraryPath)) {
    // Example: with FParkAbove at 1 MB and 1.5 MB held, a 0.8 MB part is written out and the count
    // drops to 0.7 MB. The next part visited then stays in memory. With the default of 0, every
    // non-empty part held in memory is parked.
    if (Entry.Data && FHeldBytes > FParkAbove) {
      try {
        std::filesystem::create_directories(parked.parent_path());
        WriteWholeFile(parked, *Entry.Data);
        FHeldBytes -= Entry.Data->size();
        Entry.Data.reset();
      } catch (const std::exception& e) {
        // Keeps the data in memory and tries again on a later pass.
        Trace(FormatText(mini_texts::kMergeParkFailed, Entry.FileName.Text().c_str(), e.what()));
      }
    }
    return false;
  }

  const std::filesystem::path library = FHomeFolder / *libraryRel;
  std::error_code ec;
  std::filesystem::create_directories(library.parent_path(), ec);
  std::unique_ptr<TStream> data;
  const bool fromFile = !Entry.Data;
  if (fromFile) {
    try {
      // A parked part is small: read it whole, as if it had just been downloaded.
      data = std::make_unique<TMemoryStream>(ReadWholeFile(parked));
    } catch (const EStreamError&) {
      Trace(FormatText(mini_texts::kWaitingFileMissing, Entry.FileName.Text().c_str()));
      ++FFailed;
      // Nothing left to merge: the part may be requested again.
      if (m_ResVerPack.TryGetImagePartInfo(target.LibraryPath, info)) info->SetPartStat(target.Part, psEmpty);
      return true;
    }
  } else {
    FHeldBytes -= Entry.Data->size();
    data = std::make_unique<TMemoryStream>(std::move(*Entry.Data));
    Entry.Data.reset();
  }
  // Runs on success and on failure alike. It releases the stream and deletes a parked file, so no
  // part file is left behind. On failure the rethrow lets ProcessWaitMergeList trace the error and
  // drop the entry.
  auto cleanUp = [&] {
    data.reset();
    if (fromFile) {
      std::filesystem::remove(parked, ec);
      Trace(FormatText(mini_texts::kTempFileDeleted, PathToUtf8(parked).c_str()));
    }
  };
  try {
    DoMergePart(target.LibraryPath, library, *data, target.Part);
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
  // Also true when DoMergePart returned false (unknown library or part), so such an entry is
  // dropped rather than retried.
  return true;
}

// Merges straight from the caller's stream. It skips the wait list, parking and the IsFileLocked
// check, and shares only the path check and the list's lock with the pass.
bool TPartMerger::MergePart(const TResName& LibraryPath, TStream& Data, std::int32_t Part) {
  const auto rel = SafeRelativePath(LibraryPath.Text());
  if (!rel) {
    Trace(FormatText(mini_texts::kMergeUnsafeName, LibraryPath.Text().c_str()));
    return false;
  }
  std::lock_guard lock(m_LockFileList.CriticalSection);
  return DoMergePart(LibraryPath, FHomeFolder / *rel, Data, Part);
}

bool TPartMerger::DoMergePart(const TResName& LibraryPath, const std::filesystem::path& Path, TStream& Data,
                              std::int32_t Part) {
  Trace(FormatText(mini_texts::kMergeStart, LibraryPath.Text().c_str(), Part), 4);
  if (Part == -1) return false;
  TImageFilePartInfo* info = nullptr;
  if (!m_ResVerPack.TryGetImagePartInfo(LibraryPath, info)) {
    Trace(FormatText(mini_texts::kMergeNoPackageInfo, LibraryPath.Text().c_str()));
    return false;
  }
  TMemoryStream header;
  if (info->Format() == wDATA) info->writeDataHeader(header);
  std::int32_t start = 0, end = 0;
  if (!info->GetPartIndex(Part, start, end)) return false;
  bool merged = false;
  try {
    merged = MergePartFile(Path, start, end, &header, Data, info->Format(), info->ImageCount());
  } catch (...) {
    // A failed merge leaves the part requestable again instead of waiting forever.
    info->SetPartStat(Part, psEmpty);
    ++FFailed;
    throw;
  }
  // Only a merge that reports success locks the library, with no client bits and the current tick.
  // Later parts for that library then wait until every client reloads or the timeout passes. The
  // part is marked PsOk and the notice is sent either way.
  if (merged) {
    m_LockFileList.push_back(std::make_unique<TLockFileEntry>(TLockFileEntry{LibraryPath, 0, Now()}));
    Trace(FormatText(mini_texts::kMergeDone, LibraryPath.Text().c_str()));
    ++FMerged;
  }
  info->SetPartStat(Part, PsOk);
  if (FHooks.BoardCastIdent) FHooks.BoardCastIdent(kNoticeLibraryMerged, LibraryPath.Text());
  return merged;
}

int TPartMerger::ProcessUnlockList(std::uint32_t ClientFlag) {
  std::unique_lock lock(m_LockFileList.CriticalSection, std::defer_lock);
  // Within kUnlockWaitMs of the last completed step, the step only tries the lock; after that it
  // blocks. Example: last step at tick 1000 and a busy list at 1300 gives -1 and leaves
  // m_LastProcessUnLockTime alone. By 1600, 600 ms have passed, so the step waits for the merge to
  // end.
  if (platform::TicksSince(m_LastProcessUnLockTime, Now()) > kUnlockWaitMs) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return -1;  // the merge thread is busy with a merge
  }
  // Read once the list is ours: a merge that ended while this step waited took its lock
  // after any tick read before.
  const std::uint32_t now = Now();
  m_LastProcessUnLockTime = now;
  int released = 0;
  for (auto i = static_cast<std::ptrdiff_t>(m_LockFileList.size()) - 1; i >= 0; --i) {
    const TLockFileEntry& entry = *m_LockFileList[static_cast<std::size_t>(i)];
    const char* reason = nullptr;
    if (entry.ClientMask == ClientFlag) {
      reason = mini_texts::kAllClientsReloaded;
    } else if (platform::AgeSince(entry.LockTime, now) > kLockTimeoutMs) {
      reason = mini_texts::kReloadTimeout;
    }
    if (reason == nullptr) continue;
    Trace(FormatText(reason, entry.FileName.Text().c_str()));
    m_LockFileList.erase(m_LockFileList.begin() + i);
    ++released;
  }
  return released;
}

// Only the first lock entry with the same key gets the client's bit. ClientFlag is only traced
// here; ProcessUnlockList does the comparison against it.
void TPartMerger::ClientReloaded(std::uint32_t ClientNumber, const TResName& FileName, std::uint32_t ClientFlag) {
  Trace(FormatText(mini_texts::kClientReloaded, static_cast<int>(ClientNumber), FileName.Text().c_str(),
                   static_cast<int>(ClientFlag)));
  std::lock_guard lock(m_LockFileList.CriticalSection);
  for (auto& entry : m_LockFileList) {
    if (entry->FileName.Key() == FileName.Key()) {
      entry->ClientMask |= ClientNumber;
      break;
    }
  }
}

// The new client's bit is set on every current lock, so an unlock that compares against a
// ClientFlag including it does not wait for libraries merged before it connected.
void TPartMerger::AddClientToLocks(std::uint32_t ClientNumber) {
  std::lock_guard lock(m_LockFileList.CriticalSection);
  for (auto& entry : m_LockFileList) entry->ClientMask |= ClientNumber;
}

// ProcessUnlockList needs an exact match, so a bit left behind by a departed client would keep the
// mask from equalling a ClientFlag without that bit. The lock would then last until the timeout.
void TPartMerger::RemoveClientFromLocks(std::uint32_t ClientNumber) {
  std::lock_guard lock(m_LockFileList.CriticalSection);
  for (auto& entry : m_LockFileList) entry->ClientMask &= ~ClientNumber;
}

}  // namespace brevlin
