/*
 * Turns game clients' resource requests into downloads and hands each finished download either to
 * a file in the game folder or to the part merger. The local server appends requests to
 * m_RecvMsgList and calls Wake. The manager thread then runs its passes in a fixed order:
 * requests, retries, queue assignment, unlocks, the recent list. After each pass it sleeps until
 * woken or until the next timing rule falls due. Workers report back through DownloadDone and
 * DownloadFailed, and the merge thread runs merge passes. Every read of the version package holds
 * FPackLock shared, so a package load waits until no reader holds it.
 */
#include "mini/download_manager.h"

#include <algorithm>
#include <stdexcept>

#include "imagelib/path_names.h"
#include "mini/downloader.h"
#include "mini/mini_texts.h"
#include "mini/site_format.h"
#include "platform/clock.h"

namespace brevlin {

using mini_texts::FormatText;
using platform::TicksSince;

namespace {

// The length is measured after MiniNameToAnsi, so a name with multi-byte UTF-8 characters is
// judged by its converted size; a name exactly kMiniResNameRoom long still fits.
bool FitsNameRoom(std::string_view Utf8) { return MiniNameToAnsi(Utf8).size() <= kMiniResNameRoom; }

// Truncates to whole milliseconds and narrows to 32 bits; callers pass To no earlier than From.
std::uint32_t ElapsedMs(std::chrono::steady_clock::time_point From, std::chrono::steady_clock::time_point To) {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(To - From).count());
}

// Gives the extension that HandleRequest puts on a sound name; sfNone or any other value yields an
// empty string, though HandleRequest never asks for sfNone.
const char* SoundExtension(TSoundFormat Format) {
  switch (Format) {
    case sfWav:
      return ".wav";
    case sfMp3:
      return ".mp3";
    case sfOgg:
      return ".ogg";
    case sfNone:
      break;
  }
  return "";
}

}  // namespace

// FClock binds to the caller's clock or the system clock, so that clock must outlive the object.
// The merger's lock hook broadcasts and wakes the manager, and each local server event likewise
// ends in Wake so the manager re-evaluates its work.
TDownLoaderManager::TDownLoaderManager(asio::io_context& Io, TMiniServiceOptions Options)
    : FOptions(std::move(Options)),
      FClock(FOptions.Clock != nullptr ? *FOptions.Clock : platform::SystemClock()),
      FMerger(m_ResVerPack, FOptions.HomeFolder,
              TPartMerger::Hooks{[this](std::string_view Text, int Verbosity) { Trace(Text, Verbosity); },
                                 [this](std::int32_t IDent, std::string_view FileName) {
                                   // A merge locked a library: the unlock rules need a look.
                                   m_LocalServer.BoardCastIdent(IDent, FileName);
                                   Wake();
                                 },
                                 &FClock}),
      m_LocalServer(Io, TLocalServerEvents{[this](std::unique_ptr<TMiniResRequest> Request) {
                                             m_RecvMsgList.Append(std::move(Request));
                                             Wake();
                                           },
                                           [this](std::uint32_t ClientNumber) {
                                             FMerger.AddClientToLocks(ClientNumber);
                                             Wake();
                                           },
                                           [this](std::uint32_t ClientNumber) {
                                             FMerger.RemoveClientFromLocks(ClientNumber);
                                             Wake();
                                           },
                                           [this](std::string_view Text, int Verbosity) { Trace(Text, Verbosity); }}) {
  // A clock change wakes the manager, so due times computed from the old ticks are worked out
  // again.
  FClockWatch = FClock.Watch([this] { Wake(); });
  // Parts waiting for a locked library stay in memory until their total passes this budget.
  FMerger.SetParkAbove(FOptions.PartMemoryBudget);
}

// The clock watch goes first, so no clock callback can call Wake while the threads are being torn
// down.
TDownLoaderManager::~TDownLoaderManager() {
  FClock.Unwatch(FClockWatch);
  FTerminated = true;
  Wake();
  // Ends the merge thread's WaitForAppend, which could otherwise sleep for up to an hour before
  // seeing FTerminated.
  FMerger.WaitMergerFileList().WakeWaiters();
  {
    std::lock_guard lock(FHandoffLock);  // a merge thread about to wait sees FTerminated
  }
  // Releases a merge thread paused in LetTheUnlockStepIn; its predicate also checks FTerminated.
  FHandoffCond.notify_all();
  if (FManagerThread.joinable()) FManagerThread.join();
  if (m_MergeFileThread.joinable()) m_MergeFileThread.join();
  // Transfers in flight are aborted; what they hand back lands in lists freed below.
  for (auto& worker : m_WorkerList) worker->RequestStop();
  // Every worker is asked to stop before the first one is waited for.
  for (auto& worker : m_WorkerList) worker->Stop();
  m_WorkerList.clear();
  m_LocalServer.Stop();
  // Read after the manager thread has joined, so these are its final figures.
  const TLoopTimes times = LoopTimes();
  Trace(FormatText(mini_texts::kWorkEnded, times.LoopTimeMax));
  Trace(FormatText(mini_texts::kStepTimes, times.MaxProcessMsgTime, times.MaxProcessDownloadListTime,
                   times.MaxProcessUnlockListTime, times.MaxProcessRecentListTime));
}

// Silent when no trace hook was given.
void TDownLoaderManager::Trace(std::string_view Text, int Verbosity) const {
  if (FOptions.Trace) FOptions.Trace(Text, Verbosity);
}

// The check runs before anything is created, so a missing factory throws with no worker or thread
// started.
void TDownLoaderManager::StartWork(int ThreadCount, int ImportantThreadCount) {
  if (m_boWorking) return;
  if (!FOptions.Fetchers) throw std::invalid_argument("the micro-client service has no way to fetch");
  for (int i = 0; i < ThreadCount + ImportantThreadCount; ++i) {
    // Index i >= ThreadCount marks a worker urgent, so urgent workers always sit at the end of
    // m_WorkerList; ProcessDownloadList relies on this order.
    m_WorkerList.push_back(std::make_unique<TDownLoader>(*this, i >= ThreadCount, FOptions.Fetchers()));
  }
  for (auto& worker : m_WorkerList) worker->Start();
  m_MergeFileThread = std::thread([this] { MergeLoop(); });
  FManagerThread = std::thread([this] { Execute(); });
  // A non-negative 31-bit number derived from the thread id, used only in the trace.
  const auto id = static_cast<int>(std::hash<std::thread::id>{}(FManagerThread.get_id()) & 0x7FFFFFFF);
  Trace(FormatText(mini_texts::kWorkStarted, id, ThreadCount));
  Trace(FormatText(mini_texts::kResSite, ResURL().c_str()), 5);
  // Set only after every thread runs, so Working reports true only for a fully started service.
  m_boWorking = true;
}

bool TDownLoaderManager::StartSocekt() { return m_LocalServer.Start(FOptions.Address, FOptions.Port); }

void TDownLoaderManager::BoardCastIdent(std::int32_t IDent, std::string_view FileName) {
  m_LocalServer.BoardCastIdent(IDent, FileName);
}

void TDownLoaderManager::LoadResVerPackFromFile(const std::filesystem::path& FileName) {
  // The password is read under FSettingsLock before the pack lock is taken, so the two locks are
  // never held together.
  const std::string password = PassWord();
  std::unique_lock pack(FPackLock);
  m_ResVerPack.LoadPackageFromFile(FileName, password);
}

void TDownLoaderManager::LoadResVerPackFromStream(TStream& Stream) {
  const std::string password = PassWord();
  bool inited = false;
  {
    std::unique_lock pack(FPackLock);
    m_ResVerPack.LoadPackageFromStream(Stream, password);
    // Read while the exclusive lock is still held, so it reflects this load rather than a later
    // one.
    inited = m_ResVerPack.Inited();
  }
  if (!inited) Trace(mini_texts::kPackageWrongPassword);
}

bool TDownLoaderManager::IsResVerFileRead() const {
  std::shared_lock pack(FPackLock);
  return m_ResVerPack.Inited();
}

// Proc runs under a shared lock alongside other readers; it must not call either Load method,
// since those wait for the exclusive lock.
void TDownLoaderManager::WithResVerPack(const std::function<void(TMiniResFilePackage&)>& Proc) {
  std::shared_lock pack(FPackLock);
  Proc(m_ResVerPack);
}

std::string TDownLoaderManager::ResURL() const {
  std::lock_guard lock(FSettingsLock);
  return m_sResSite;
}

void TDownLoaderManager::SetResURL(std::string Url) {
  std::lock_guard lock(FSettingsLock);
  m_sResSite = std::move(Url);
}

std::string TDownLoaderManager::PassWord() const {
  std::lock_guard lock(FSettingsLock);
  return m_Password;
}

void TDownLoaderManager::SetPassWord(std::string Password) {
  std::lock_guard lock(FSettingsLock);
  m_Password = std::move(Password);
}

TLoopTimes TDownLoaderManager::LoopTimes() const {
  std::lock_guard lock(FTimesLock);
  return FTimes;
}

std::vector<std::string> TDownLoaderManager::DownLoadDoneList() const {
  std::lock_guard lock(FDoneLock);
  return m_DownLoadDoneList;
}

// The flag is set under FWakeLock, so a wake that comes while the manager is still in its pass is
// not lost: WaitForWork sees the flag and returns at once. notify_one suffices because only the
// manager thread waits on FWakeCond.
void TDownLoaderManager::Wake() {
  {
    std::lock_guard lock(FWakeLock);
    FWakePending = true;
  }
  FWakeCond.notify_one();
}

// ---- manager thread -------------------------------------------------------------

void TDownLoaderManager::Execute() {
  using SteadyClock = std::chrono::steady_clock;
  while (!FTerminated) {
    const auto start = SteadyClock::now();
    // Each step timestamp starts at start and is overwritten as its step finishes.
    auto msgDone = start, downloadDone = start, unlockDone = start, recentDone = start;
    try {
      ProcessMsgList();
      msgDone = SteadyClock::now();
      ProcessDelayedList();
      ProcessDownloadList();
      downloadDone = SteadyClock::now();
      ProcessUnlockList();
      unlockDone = SteadyClock::now();
      ProcessRecentList();
      recentDone = SteadyClock::now();
    } catch (...) {
      // A failing pass ends here; the next one starts when there is work.
    }
    const auto end = SteadyClock::now();
    const std::uint32_t loop = ElapsedMs(start, end);
    {
      std::lock_guard lock(FTimesLock);
      // Only the slowest pass so far is kept, with its own step breakdown; the whole record is
      // replaced together, so the steps always belong to one pass.
      if (loop > FTimes.LoopTimeMax) {
        FTimes = TLoopTimes{loop, ElapsedMs(start, msgDone), ElapsedMs(msgDone, downloadDone),
                            ElapsedMs(downloadDone, unlockDone), ElapsedMs(unlockDone, recentDone)};
      }
    }
    WaitForWork();
  }
}

void TDownLoaderManager::WaitForWork() {
  // The due time is worked out before FWakeLock is taken, because TicksUntilDue takes the merger's
  // lock list.
  const std::int64_t due = TicksUntilDue(FClock.Ticks());
  std::unique_lock lock(FWakeLock);
  const auto woken = [this] { return FWakePending || FTerminated.load(); };
  // A due of 0 means something is already due, so the manager skips waiting; -1 means no timing
  // rule applies and only a Wake ends the wait; a positive due is converted to real time by the
  // clock.
  if (due != 0 && !woken()) {
    if (due < 0) {
      FWakeCond.wait(lock, woken);
    } else {
      FWakeCond.wait_for(lock, FClock.RealSpan(static_cast<std::uint32_t>(due)), woken);
    }
  }
  // Cleared after the wait, so a Wake that arrives during the next pass makes the following wait
  // return at once.
  FWakePending = false;
}

std::int64_t TDownLoaderManager::TicksUntilDue(std::uint32_t Now) {
  std::int64_t best = -1;
  // best starts at -1 for "nothing due"; a past due time is clamped to 0, meaning run now.
  const auto considerTicks = [&best](std::int64_t ticks) {
    ticks = std::max<std::int64_t>(ticks, 0);
    if (best < 0 || ticks < best) best = ticks;
  };
  // The difference is taken in 32-bit unsigned arithmetic and read as signed, so it survives tick
  // wraparound: at 5 with Now 0xFFFFFFF0 gives 21 ticks.
  const auto considerAt = [&](std::uint32_t at) { considerTicks(static_cast<std::int32_t>(at - Now)); };
  const TMiniTiming& timing = FOptions.Timing;

  // Locked libraries fall due when their time runs out; reports and connection changes
  // wake the manager by themselves. A skipped unlock step is tried again in time to
  // wait for the lock, if no merge ends before.
  auto& locks = FMerger.LockFileList();
  // Only tried, so the manager never blocks behind a merge pass; when it cannot look, or its last
  // unlock step was skipped, it plans another try after kUnlockWaitMs + 1.
  std::unique_lock lockList(locks.CriticalSection, std::try_to_lock);
  if (FUnlockSkipped || !lockList.owns_lock()) {
    considerTicks(kUnlockWaitMs + 1);
  } else {
    // Each locked library falls due one tick after its lock times out.
    for (const auto& entry : locks) considerAt(entry->LockTime + kLockTimeoutMs + 1);
  }
  if (lockList.owns_lock()) lockList.unlock();

  if (!m_RecentDownloing.empty()) {
    std::uint32_t oldest = 0;
    // The age of the oldest entry decides when the first entry can expire.
    for (const auto& [name, queued] : m_RecentDownloing) oldest = std::max(oldest, TicksSince(queued, Now));
    const std::int64_t expires = std::int64_t{timing.RecentAgeMs} + 1 - oldest;
    const std::int64_t nextPass = std::int64_t{timing.RecentPassMs} + 1 - TicksSince(m_LastProcessRecentTime, Now);
    // The later of the two counts, because ProcessRecentList acts only once RecentPassMs has
    // passed and removes only entries older than RecentAgeMs. For example, with age 1000, oldest
    // 400, pass 200 and last pass 50 ago: max(601, 151) = 601.
    considerTicks(std::max(expires, nextPass));
  }
  for (const auto& delayed : FDelayed) considerAt(delayed->Due);
  return best;
}

void TDownLoaderManager::ProcessMsgList() {
  // Flush brings the requests appended by the local server into the main list, which only this
  // thread touches.
  m_RecvMsgList.Flush();
  const std::int32_t n = m_RecvMsgList.Count();
  if (n == 0) return;
  // One shared lock covers the whole batch, so a package load cannot change the package between
  // two requests.
  std::shared_lock pack(FPackLock);
  for (std::int32_t i = 0; i < n; ++i) {
    std::unique_ptr<TMiniResRequest> request(m_RecvMsgList.Item(i));
    // The slot is emptied before the request is handled, so the list no longer holds a request
    // that HandleRequest now owns.
    m_RecvMsgList.Put(i, nullptr);
    try {
      HandleRequest(std::move(request));
    } catch (...) {
      // This request is dropped; the others are still handled.
    }
  }
  m_RecvMsgList.Trunc(0);
}

void TDownLoaderManager::HandleRequest(std::unique_ptr<TMiniResRequest> Request) {
  const std::uint8_t type = Request->_Type;
  // Only requests carrying a game-folder name are path-checked; rqReloaded names a library a
  // client has reloaded.
  if (type == rqImagePart || type == rqFile || type == rqSound) {
    // A name that would reach outside the game folder is never looked at again.
    if (!SafeRelativePath(Request->FileName.Text())) {
      Trace(FormatText(mini_texts::kUnsafeRequestName, Request->FileName.Text().c_str()));
      return;
    }
  }
  switch (type) {
    case rqImagePart:
      HandleImagePart(std::move(Request));
      break;
    case rqFile:
      // A file is fetched only if the package lists it; otherwise the request is dropped without a
      // trace.
      if (m_ResVerPack.IncludeFile(Request->FileName)) {
        // The name is copied before Request is moved into the call.
        TResName name = Request->FileName;
        HandleFile(std::move(Request), std::move(name));
      }
      break;
    case rqSound:
      if (const TSoundFormat format = m_ResVerPack.IncludeSoundFile(Request->FileName); format != sfNone) {
        // The sound takes the extension of the format the package records for it.
        TResName name = Request->FileName.WithExt(SoundExtension(format));
        HandleFile(std::move(Request), std::move(name));
      }
      break;
    case rqReloaded:
      HandleReloaded(*Request);
      break;
    default:
      break;
  }
}

void TDownLoaderManager::HandleImagePart(std::unique_ptr<TMiniResRequest> Request) {
  const TResName& library = Request->FileName;
  const std::string& name = library.Text();
  TImageFilePartInfo* info = nullptr;
  if (!m_ResVerPack.TryGetImagePartInfo(library, info)) {
    Trace(FormatText(mini_texts::kNoPackageInfo, name.c_str()));
    return;
  }
  const std::uint32_t now = FClock.Ticks();
  const std::int32_t part = info->GetIndexPart(Request->Index);
  // An index outside every part gives part -1. That request is treated as empty, passes the format
  // check, and is then refused with kNoPartForIndex.
  TPartState state = part < 0 ? psEmpty : info->GetPartState(part);
  if (state == psDowing) {
    // A repeat within PartRequestAgeMs of the first request is refused.
    if (TicksSince(info->GetPartRequestTime(part), now) <= FOptions.Timing.PartRequestAgeMs) {
      Trace(FormatText(mini_texts::kPartBeingDownloaded, name.c_str(), part));
      return;
    }
    state = psEmpty;  // asked long ago: a new download goes beside the old one
  }
  switch (state) {
    case psEmpty: {
      const std::string_view ext = library.KeyExt();
      // A WZL library must be requested with a .WZL key extension, and any other format with
      // .DATA.
      if ((info->Format() == wWZL && ext != ".WZL") || (info->Format() != wWZL && ext != ".DATA")) {
        Trace(FormatText(mini_texts::kWrongFormat, name.c_str()));
        return;
      }
      if (part < 0) {
        Trace(FormatText(mini_texts::kNoPartForIndex, name.c_str(), Request->Index));
        return;
      }
      // The queued name is the library name with the part number appended, so each part downloads
      // under its own name.
      TResName queued = library.Appended(std::to_string(part));
      // A cut name would stand for another part: such a request is refused.
      if (!FitsNameRoom(queued.Text())) {
        Trace(FormatText(mini_texts::kNameTooLong, name.c_str()));
        return;
      }
      // The time and state are set before queueing, so a second request for this part in the same
      // batch already sees psDowing.
      info->SetPartRequestTime(part, now);
      info->SetPartStat(part, psDowing);
      Request->FileName = std::move(queued);
      QueueDownload(std::move(Request));
      break;
    }
    case PsMerge:
      Trace(FormatText(mini_texts::kPartWaitingMerge, name.c_str(), part));
      break;
    case PsOk:
      Trace(FormatText(mini_texts::kPartMergedAlready, name.c_str(), part));
      // The library as a merge names it, so clients reload it and report back.
      BoardCastIdent(kNoticeLibraryMerged, library.WithExt(info->Format() == wWZL ? ".wzl" : ".data").Text());
      break;
    // psDowing never reaches this switch, since the check above either returns or resets it;
    // psError requests are ignored without a trace.
    case psDowing:
    case psError:
      break;
  }
}

void TDownLoaderManager::HandleFile(std::unique_ptr<TMiniResRequest> Request, TResName Name) {
  // The same file asked for with other letter case or separators is the same download.
  if (m_RecentDownloing.contains(Name.Key())) {
    Trace(FormatText(mini_texts::kFileBeingDownloaded, Name.Text().c_str()));
    return;
  }
  TResName queued = Name.Appended(kSiteFileSuffix);
  if (!FitsNameRoom(queued.Text())) {
    Trace(FormatText(mini_texts::kNameTooLong, Name.Text().c_str()));
    return;
  }
  // The time of queueing is what ProcessRecentList measures the entry's age from.
  m_RecentDownloing.emplace(Name.Key(), FClock.Ticks());
  Request->FileName = std::move(queued);
  QueueDownload(std::move(Request));
}

void TDownLoaderManager::HandleReloaded(const TMiniResRequest& Request) {
  // A report from a connection that has closed meanwhile counts for nobody.
  const std::optional<std::uint32_t> client = m_LocalServer.ClientNumberOf(Request.Data);
  if (!client) return;
  FMerger.ClientReloaded(*client, Request.FileName, m_LocalServer.ClientFlag());
}

void TDownLoaderManager::QueueDownload(std::unique_ptr<TMiniResRequest> Request) {
  if (Request->Important) {
    // Urgent requests go to the front, so among urgent ones the latest is served first; ordinary
    // ones keep arrival order.
    m_WaitingForDownLoad.Insert(0, Request.release());
  } else {
    m_WaitingForDownLoad.Add(Request.release());
  }
}

void TDownLoaderManager::ProcessDownloadList() {
  m_WaitingForDownLoad.Flush();
  // Requests are assigned strictly from the head of the queue: when the head finds no idle worker,
  // nothing behind it is assigned in this pass.
  while (m_WaitingForDownLoad.Count() > 0) {
    const TMiniResRequest& head = *m_WaitingForDownLoad.Item(0);
    TDownLoader* worker = nullptr;
    if (head.Important) {
      // Urgent requests take any idle worker, the urgent ones (at the end) first.
      for (auto it = m_WorkerList.rbegin(); it != m_WorkerList.rend() && worker == nullptr; ++it) {
        if ((*it)->IsIdle()) worker = it->get();
      }
    } else {
      for (auto& candidate : m_WorkerList) {
        // Ordinary requests stop at the first urgent worker, which relies on StartWork placing
        // urgent workers last; ordinary work therefore never takes an urgent worker.
        if (candidate->Important()) break;
        if (candidate->IsIdle()) {
          worker = candidate.get();
          break;
        }
      }
    }
    if (worker == nullptr) break;  // later requests wait behind the first
    // Take removes the head and hands its ownership to the worker.
    worker->SetDownLoad(m_WaitingForDownLoad.Take(0));
  }
}

void TDownLoaderManager::ProcessUnlockList() {
  const int released = FMerger.ProcessUnlockList(m_LocalServer.ClientFlag());
  // A negative count means the merger could not take its lock list, so the step was skipped.
  FUnlockSkipped = released < 0;
  {
    std::lock_guard lock(FHandoffLock);
    // While the step is skipped, FUnlockWanted makes the merge thread pause after each pass; a
    // successful step clears it and releases a paused merge thread.
    FUnlockWanted = FUnlockSkipped;
  }
  if (!FUnlockSkipped) FHandoffCond.notify_all();
  // Parts parked for a released library can be merged now.
  if (released > 0) FMerger.WaitMergerFileList().WakeWaiters();
}

void TDownLoaderManager::ProcessRecentList() {
  const std::uint32_t now = FClock.Ticks();
  const TMiniTiming& timing = FOptions.Timing;
  // At most one pass per RecentPassMs; entries older than RecentAgeMs are then erased.
  if (TicksSince(m_LastProcessRecentTime, now) <= timing.RecentPassMs) return;
  m_LastProcessRecentTime = now;
  std::erase_if(m_RecentDownloing,
                [&](const auto& entry) { return TicksSince(entry.second, now) > timing.RecentAgeMs; });
}

void TDownLoaderManager::ProcessDelayedList() {
  const std::uint32_t now = FClock.Ticks();
  FFailedList.Flush();
  for (std::int32_t i = 0; i < FFailedList.Count(); ++i) {
    std::unique_ptr<TDelayedRequest> failed(FFailedList.Item(i));
    const TMiniResRequest& request = *failed->Request;
    // A request that has already failed MaxFailCount times is dropped; ForgetDownload lets its
    // part or file be requested afresh.
    if (request.FailCount >= FOptions.Timing.MaxFailCount) {
      Trace(FormatText(mini_texts::kDownloadDropped, request.FileName.Text().c_str(), request.FailCount));
      ForgetDownload(request);
      continue;
    }
    FDelayed.push_back(std::move(failed));
  }
  FFailedList.Trunc(0);
  // Retries that fall due join the end of the download queue, earliest first.
  const auto ticksLeft = [now](const std::unique_ptr<TDelayedRequest>& d) {
    // Read as signed, like considerAt, so due times survive tick wraparound; zero or less means
    // due.
    return static_cast<std::int32_t>(d->Due - now);
  };
  // The sort is stable, so retries with the same due time keep the order in which they failed.
  std::stable_sort(FDelayed.begin(), FDelayed.end(),
                   [&](const auto& a, const auto& b) { return ticksLeft(a) < ticksLeft(b); });
  auto firstWaiting = FDelayed.begin();
  for (; firstWaiting != FDelayed.end() && ticksLeft(*firstWaiting) <= 0; ++firstWaiting) {
    // Due retries join the end of the queue whatever their Important flag.
    m_WaitingForDownLoad.Add((*firstWaiting)->Request.release());
  }
  FDelayed.erase(FDelayed.begin(), firstWaiting);
}

void TDownLoaderManager::ForgetDownload(const TMiniResRequest& Request) {
  if (Request._Type == rqImagePart) {
    std::shared_lock pack(FPackLock);
    TImageFilePartInfo* info = nullptr;
    if (!m_ResVerPack.TryGetImagePartInfo(Request.FileName, info)) return;
    const std::int32_t part = info->GetIndexPart(Request.Index);
    // The part is reset only while it is still downloading, so a part that has meanwhile reached
    // PsMerge or PsOk keeps its state.
    if (info->GetPartState(part) == psDowing) info->SetPartStat(part, psEmpty);
  } else {
    // Removing the suffix recovers the key that HandleFile recorded.
    m_RecentDownloing.erase(Request.FileName.WithoutTail(kSiteFileSuffix).Key());
  }
}

// ---- merge thread ---------------------------------------------------------------

void TDownLoaderManager::MergeLoop() {
  // Any thread that appends a part or releases a lock must call WakeWaiters on this list, or this
  // loop sleeps for up to an hour.
  auto& waiting = FMerger.WaitMergerFileList();
  while (!FTerminated) {
    // Work is a part just appended or one in the main list whose library is free.
    if (waiting.AppendCount() > 0 || FMerger.HasMergeableWork()) {
      {
        std::shared_lock pack(FPackLock);
        // The shared lock keeps the package from being reloaded in the middle of a merge pass.
        FMerger.RunMergePass();
      }
      Wake();  // a merge may have locked a library, or left the lock list free
      LetTheUnlockStepIn();
      continue;
    }
    // Parts parked for a locked library wait here too: the manager wakes this thread
    // when it releases a lock.
    waiting.WaitForAppend(std::chrono::hours(1));
  }
}

void TDownLoaderManager::LetTheUnlockStepIn() {
  // Merges back to back would keep the manager's unlock step (which only tries the lock)
  // out for up to half a second; a short pause lets it in.
  std::unique_lock lock(FHandoffLock);
  // Returns at once unless the manager's last unlock step was skipped; otherwise it waits up to 50
  // ms, ending early when a successful unlock clears FUnlockWanted or the service is terminating.
  FHandoffCond.wait_for(lock, std::chrono::milliseconds(50), [this] { return !FUnlockWanted || FTerminated; });
}

// ---- worker threads -------------------------------------------------------------

void TDownLoaderManager::DownloadFailed(std::unique_ptr<TMiniResRequest> Request) {
  // Tried again after a delay that grows with each failure, so a broken site is not
  // hammered; the manager drops the request after too many failures.
  auto failed = std::make_unique<TDelayedRequest>();
  // The count lives in the request, so it accumulates across retries and ProcessDelayedList
  // compares it with MaxFailCount.
  const std::uint16_t count = ++Request->FailCount;
  // The name is copied for the trace before the request moves into the delayed record.
  const std::string name = Request->FileName.Text();
  failed->Due = FClock.Ticks() + RetryDelay(FOptions.Timing, count);
  failed->Request = std::move(Request);
  // ProcessDelayedList takes the record from here on the manager thread.
  FFailedList.Append(std::move(failed));
  Trace(FormatText(mini_texts::kDownloadFailed, name.c_str(), count));
}

void TDownLoaderManager::DownloadDone(std::unique_ptr<TMiniResRequest> Request, std::vector<std::uint8_t> Data) {
  const std::string& name = Request->FileName.Text();
  Trace(FormatText(mini_texts::kDownloaded, name.c_str()));
  {
    std::lock_guard lock(FDoneLock);
    // Recorded for every successful transfer, whether or not saving or merging then succeeds.
    m_DownLoadDoneList.push_back(name);
  }
  if (Request->_Type == rqFile || Request->_Type == rqSound) {
    // Files and sounds are unpacked and written on this worker thread, and an exception from
    // SaveFile propagates to the worker.
    SaveFile(*Request, Data);
    return;
  }
  std::shared_lock pack(FPackLock);
  TImageFilePartInfo* info = nullptr;
  if (!m_ResVerPack.TryGetImagePartInfo(Request->FileName, info)) return;
  // The state changes before the merge thread can see the part, so a quick merge is
  // never overwritten by it.
  const std::int32_t part = info->GetIndexPart(Request->Index);
  // A part number below 0 leaves every state unchanged, but the data are still queued for merging.
  if (part >= 0) info->SetPartStat(part, PsMerge);
  FMerger.AddWaitMerge(Request->FileName, std::move(Data));
  Trace(FormatText(mini_texts::kQueuedForMerge, name.c_str()));
}

std::uint64_t TDownLoaderManager::DownloadLimit(const TMiniResRequest& Request) const {
  const TDownloadLimits& limits = FOptions.Limits;
  if (Request._Type != rqImagePart) return limits.File;
  std::shared_lock pack(FPackLock);
  TImageFilePartInfo* info = nullptr;
  // With no package info, start 0 and end -1 count zero images, giving a limit of 4 bytes.
  // Otherwise, a part covering indices 10 to 19 counts 10 images: 4 + 10 × (4 + ImageBlock),
  // capped at the Part ceiling.
  std::int32_t start = 0, end = -1;
  if (m_ResVerPack.TryGetImagePartInfo(Request.FileName, info)) {
    info->GetPartIndex(info->GetIndexPart(Request.Index), start, end);
  }
  return PartDownloadLimit(limits, end - start + 1);
}

void TDownLoaderManager::SaveFile(const TMiniResRequest& Request, const std::vector<std::uint8_t>& Data) {
  // The inflated size is bounded by the same File limit as the download itself.
  const std::vector<std::uint8_t> plain = UnpackSiteFile(Data, static_cast<std::size_t>(FOptions.Limits.File));
  const std::string saved = Request.FileName.WithoutTail(kSiteFileSuffix).Text();
  // The name is checked again at the point of use, because it passed through the queue with a
  // suffix that is removed here.
  const auto relative = SafeRelativePath(saved);
  if (!relative) throw std::runtime_error("not a relative path");
  const std::filesystem::path path = FOptions.HomeFolder / *relative;
  std::filesystem::create_directories(path.parent_path());
  // An existing file is overwritten; its presence is only traced.
  if (std::filesystem::exists(path)) Trace(FormatText(mini_texts::kFileExists, saved.c_str()));
  WriteWholeFile(path, plain);
  // Clients are told the game-folder name without the site suffix.
  BoardCastIdent(kNoticeFileSaved, saved);
  Trace(FormatText(mini_texts::kFileSaved, Request.FileName.Text().c_str()));
}

}  // namespace brevlin
