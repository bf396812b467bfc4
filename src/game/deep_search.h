// The search of whole drives for game folders, on a worker thread so the chooser stays
// responsive. Drives are searched second, third, ..., last, then the first (the first is
// usually the system drive: slowest and least likely). A stop request ends the search
// before its next folder entry.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace brevlin {

class DeepSearch {
 public:
  // Called on the worker thread. OnFolder: a folder being entered (not for the first
  // drive). OnFound: a game folder, without a trailing separator. OnDone: last, also
  // after a stop.
  struct Handlers {
    std::function<void(const std::string&)> OnFolder;
    std::function<void(const std::string&)> OnFound;
    std::function<void()> OnDone;
  };
  // The subfolders a search enters (platform::SearchableSubfolders); called on the
  // worker thread.
  using ListSubfolders = std::function<std::vector<std::string>(const std::filesystem::path&)>;

  explicit DeepSearch(ListSubfolders List);
  ~DeepSearch();  // stops a running search and waits for it
  DeepSearch(const DeepSearch&) = delete;
  DeepSearch& operator=(const DeepSearch&) = delete;

  // Starts a search of the drive roots (texts ending with a separator). A search that
  // is still running is stopped and waited for first.
  void Start(std::vector<std::string> Drives, Handlers Events);
  // Safe from any thread.
  void RequestStop() { FStop.store(true); }
  bool StopRequested() const { return FStop.load(); }
  // Stops a running search and waits until its worker has ended.
  void StopAndWait();

 private:
  void Run(const std::vector<std::string>& Drives, const Handlers& Events);
  void SearchFolder(const std::string& Folder, bool ReportFolder, const Handlers& Events);

  ListSubfolders FList;
  std::atomic<bool> FStop{false};
  std::thread FWorker;
};

}  // namespace brevlin
