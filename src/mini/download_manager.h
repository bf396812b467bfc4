// The micro-client resource service: the local server that game clients ask, the
// manager thread that checks their requests against the version package and drops
// duplicates, the download workers that fetch from the resource site, and the merge
// thread that writes library parts into the game folder.
//
//   client request -> m_RecvMsgList -> manager: package look-up, duplicate rules
//     -> m_WaitingForDownLoad -> idle worker (urgent requests: urgent workers first)
//     -> file or sound: saved, notice 10005 | library part: merge queue, notice 10006
//
// Every thread waits for work or for the moment its next timing rule falls due; an idle
// service uses no processor time.
//
// Threads: the main event loop (local server), the manager thread, the workers, the
// merge thread. Queues hand work over through TDoubleList::Append; each main list is
// touched only by its consumer. The version package is read by every thread and loaded
// while they run, so it is guarded by a reader-writer lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "imagelib/stream.h"
#include "mini/download_limits.h"
#include "mini/local_server.h"
#include "mini/mini_res_file_info.h"
#include "mini/mini_res_request.h"
#include "mini/mini_timing.h"
#include "mini/part_merger.h"
#include "mini/resource_fetcher.h"
#include "mini/sort_list.h"
#include "platform/clock.h"

namespace asio {
class io_context;
}

namespace brevlin {

class TDownLoader;

struct TMiniServiceOptions {
  // Names in requests are resolved below this folder (the game folder).
  std::filesystem::path HomeFolder;
  // The clock the rules run on; the system clock when null. Must outlive the service.
  const platform::IClock* Clock = nullptr;
  TMiniTiming Timing;
  // Makes each worker's fetcher; the platform's HTTP client when empty.
  TFetcherFactory Fetchers;
  // The debug traces (text, verbosity); discarded when empty.
  TMiniTrace Trace;
  // Where the local server listens.
  std::string Address = kLocalServerAddress;
  std::uint16_t Port = kLocalServerPort;
  // Downloaded parts waiting for a locked library stay in memory up to this many bytes
  // in all; only beyond it are they parked in part files (0: park every one at once).
  std::size_t PartMemoryBudget = std::size_t{64} << 20;
  // The most each download may bring.
  TDownloadLimits Limits;
};

// The longest manager pass and the durations of its four steps, in milliseconds.
struct TLoopTimes {
  std::uint32_t LoopTimeMax = 0;
  std::uint32_t MaxProcessMsgTime = 0;
  std::uint32_t MaxProcessDownloadListTime = 0;
  std::uint32_t MaxProcessUnlockListTime = 0;
  std::uint32_t MaxProcessRecentListTime = 0;
};

class TDownLoaderManager {
 public:
  TDownLoaderManager(asio::io_context& Io, TMiniServiceOptions Options);
  // Stops the manager and merge threads, then every worker (a transfer in flight is
  // aborted), frees whatever is still queued and closes the local server. Runs on the
  // main loop's thread, or while that loop does not run; the loop must outlive it.
  ~TDownLoaderManager();
  TDownLoaderManager(const TDownLoaderManager&) = delete;
  TDownLoaderManager& operator=(const TDownLoaderManager&) = delete;

  // Creates the workers (normal ones first, then urgent ones) and starts them with the
  // merge thread and the manager thread. A second call does nothing.
  void StartWork(int ThreadCount, int ImportantThreadCount);
  bool Working() const { return m_boWorking; }

  // Local server (main loop thread).
  bool StartSocekt();
  bool SocketStart() const { return m_LocalServer.Listening(); }
  std::uint16_t Port() const { return m_LocalServer.Port(); }
  int ClientCount() const { return m_LocalServer.ClientCount(); }
  std::uint32_t ClientFlag() const { return m_LocalServer.ClientFlag(); }
  // From any thread.
  void BoardCastIdent(std::int32_t IDent, std::string_view FileName = {});
  // Notices not yet handed to the operating system (main loop thread).
  std::size_t PendingSends() const { return m_LocalServer.PendingSends(); }

  // Version package, loaded with PassWord. The stream form traces a wrong password;
  // data that are not a package throw, and the package keeps what it had.
  void LoadResVerPackFromFile(const std::filesystem::path& FileName);
  void LoadResVerPackFromStream(TStream& Stream);
  bool IsResVerFileRead() const;
  // Calls Proc with the package while no load can change it.
  void WithResVerPack(const std::function<void(TMiniResFilePackage&)>& Proc);

  // Set before StartWork; the site address ends with "/".
  std::string ResURL() const;
  void SetResURL(std::string Url);
  std::string PassWord() const;
  void SetPassWord(std::string Password);

  TLoopTimes LoopTimes() const;
  // Names of all completed downloads, in completion order.
  std::vector<std::string> DownLoadDoneList() const;
  const std::filesystem::path& HomeFolder() const { return FOptions.HomeFolder; }

  // Wakes the manager thread (new requests, a worker gone idle, a merge done, a client
  // come or gone, the clock moved).
  void Wake();
  // Passes a debug trace to the hook.
  void Trace(std::string_view Text, int Verbosity = 1) const;

 private:
  friend class TDownLoader;
  struct TDelayedRequest {
    std::unique_ptr<TMiniResRequest> Request;
    std::uint32_t Due = 0;  // tick count
  };

  void Execute();
  void MergeLoop();
  void LetTheUnlockStepIn();
  void WaitForWork();
  // The ticks until the manager must run again without being woken; -1: never.
  std::int64_t TicksUntilDue(std::uint32_t Now);

  // The four steps of a manager pass, and the retries that fall due.
  void ProcessMsgList();
  void ProcessDownloadList();
  void ProcessUnlockList();
  void ProcessRecentList();
  void ProcessDelayedList();

  void HandleRequest(std::unique_ptr<TMiniResRequest> Request);
  void HandleImagePart(std::unique_ptr<TMiniResRequest> Request);
  void HandleFile(std::unique_ptr<TMiniResRequest> Request, TResName Name);
  void HandleReloaded(const TMiniResRequest& Request);
  void QueueDownload(std::unique_ptr<TMiniResRequest> Request);
  // A dropped download: its part may be asked for again, its name leaves the recent list.
  void ForgetDownload(const TMiniResRequest& Request);

  // Worker thread: the outcome of a transfer.
  void DownloadFailed(std::unique_ptr<TMiniResRequest> Request);
  void DownloadDone(std::unique_ptr<TMiniResRequest> Request, std::vector<std::uint8_t> Data);
  // The most the download of Request may bring.
  std::uint64_t DownloadLimit(const TMiniResRequest& Request) const;
  void SaveFile(const TMiniResRequest& Request, const std::vector<std::uint8_t>& Data);

  TMiniServiceOptions FOptions;
  const platform::IClock& FClock;
  int FClockWatch = 0;

  mutable std::mutex FSettingsLock;
  std::string m_sResSite;
  std::string m_Password;

  mutable std::shared_mutex FPackLock;
  TMiniResFilePackage m_ResVerPack;
  TPartMerger FMerger;

  std::vector<std::unique_ptr<TDownLoader>> m_WorkerList;
  std::unordered_map<std::string, std::uint32_t> m_RecentDownloing;  // by name key; manager thread only
  TOwningDoubleList<TMiniResRequest> m_WaitingForDownLoad;
  TOwningDoubleList<TMiniResRequest> m_RecvMsgList;
  TOwningDoubleList<TDelayedRequest> FFailedList;          // workers append failed downloads
  std::vector<std::unique_ptr<TDelayedRequest>> FDelayed;  // manager thread: waiting to retry

  mutable std::mutex FDoneLock;
  std::vector<std::string> m_DownLoadDoneList;

  std::atomic<bool> m_boWorking{false};
  std::atomic<bool> FTerminated{false};
  std::uint32_t m_LastProcessRecentTime = 0;
  bool FUnlockSkipped = false;

  // When the unlock step found the lock list taken, the merge thread pauses after its
  // pass until the manager has had its turn (a bounded wait).
  std::mutex FHandoffLock;
  std::condition_variable FHandoffCond;
  bool FUnlockWanted = false;

  mutable std::mutex FTimesLock;
  TLoopTimes FTimes;

  std::mutex FWakeLock;
  std::condition_variable FWakeCond;
  bool FWakePending = false;

  std::thread FManagerThread;
  std::thread m_MergeFileThread;

  TLocalServer m_LocalServer;
};

}  // namespace brevlin
