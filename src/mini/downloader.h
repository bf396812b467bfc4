// One download worker of the micro-client service: waits until the manager hands it a
// request, fetches the request's data from the resource site with its own fetcher, and
// reports the outcome to the manager.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "mini/mini_res_request.h"
#include "mini/resource_fetcher.h"

namespace brevlin {

class TDownLoaderManager;

class TDownLoader {
 public:
  TDownLoader(TDownLoaderManager& Owner, bool Important, std::unique_ptr<IResourceFetcher> Fetcher);
  // Stop() if it has not run.
  ~TDownLoader();
  TDownLoader(const TDownLoader&) = delete;
  TDownLoader& operator=(const TDownLoader&) = delete;

  void Start();
  // Shutdown in two steps, so many workers stop together: RequestStop asks the worker to
  // take no more work and aborts a transfer in flight; Stop also waits for the thread.
  void RequestStop();
  void Stop();

  // Manager thread, only while the worker is idle: the next request to serve.
  void SetDownLoad(std::unique_ptr<TMiniResRequest> Request);
  bool IsIdle() const { return !FBusy.load(); }
  bool Important() const { return m_boImportant; }

 private:
  void Execute();
  void ProcessDownLoad(std::unique_ptr<TMiniResRequest> Request);

  TDownLoaderManager& m_Owner;
  const bool m_boImportant;
  std::unique_ptr<IResourceFetcher> m_HttpCli;

  std::mutex FLock;
  std::condition_variable FCond;
  std::unique_ptr<TMiniResRequest> m_DownLoadInfo;  // handed over, not yet taken up
  std::atomic<bool> FBusy{false};                   // a request is stored or being served
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace brevlin
