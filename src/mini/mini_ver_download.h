// Fetching the version package "MiniVer.dat" from the chosen resource site, on a thread
// of its own, once the server information enables the micro-client.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "mini/resource_fetcher.h"
#include "mini/site_format.h"

namespace brevlin {

class TDownLoaderManager;

class TMiniVerDownload {
 public:
  // Outcome: the package was loaded (Inited) or not, and the failure's text if any.
  using TDone = std::function<void(bool Loaded, const std::string& Error)>;

  TMiniVerDownload(TDownLoaderManager& Manager, std::unique_ptr<IResourceFetcher> Fetcher);
  // Aborts a fetch in flight and waits for its thread.
  ~TMiniVerDownload();
  TMiniVerDownload(const TMiniVerDownload&) = delete;
  TMiniVerDownload& operator=(const TMiniVerDownload&) = delete;

  // Deletes LocalFile, then (unless Url is empty) fetches Url + "MiniVer.dat" in the
  // background. On success: creates LocalFile's folder, gives the manager Password,
  // loads the package and saves the received bytes to LocalFile. A failure goes to the
  // log and LocalFile is not written. Done runs on the fetching thread.
  void DownLoadMiniClientVerFile(const std::string& Url, const std::filesystem::path& LocalFile,
                                 const std::string& Password, TDone Done = {});
  // Waits until a fetch started here has ended.
  void Wait();

 private:
  void Fetch(const std::string& Address, const std::filesystem::path& LocalFile, const std::string& Password,
             const TDone& Done);

  TDownLoaderManager& FManager;
  std::unique_ptr<IResourceFetcher> FFetcher;
  std::thread FThread;
};

}  // namespace brevlin
