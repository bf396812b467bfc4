/*
 * Runs one download worker thread. Start launches Execute, which sleeps on FCond until SetDownLoad
 * stores a request or RequestStop sets the stop flag. Each request it takes is fetched by
 * ProcessDownLoad and reported to the manager as done or failed. After that, FBusy clears and the
 * manager is woken so it can hand out the next request. FLock guards the stored request and
 * FStopping.
 */
#include "mini/downloader.h"

#include "mini/download_manager.h"
#include "mini/mini_texts.h"
#include "mini/site_path.h"

namespace brevlin {

using mini_texts::FormatText;

TDownLoader::TDownLoader(TDownLoaderManager& Owner, bool Important, std::unique_ptr<IResourceFetcher> Fetcher)
    : m_Owner(Owner), m_boImportant(Important), m_HttpCli(std::move(Fetcher)) {}

TDownLoader::~TDownLoader() { Stop(); }

void TDownLoader::Start() {
  // A second Start while the thread exists does nothing.
  if (!FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

void TDownLoader::RequestStop() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
  }
  FCond.notify_all();
  m_HttpCli->Abort();
}

void TDownLoader::Stop() {
  RequestStop();
  if (FThread.joinable()) FThread.join();
}

void TDownLoader::SetDownLoad(std::unique_ptr<TMiniResRequest> Request) {
  {
    std::lock_guard lock(FLock);
    m_DownLoadInfo = std::move(Request);
    FBusy = true;
  }
  FCond.notify_one();
}

void TDownLoader::Execute() {
  while (true) {
    std::unique_ptr<TMiniResRequest> request;
    {
      std::unique_lock lock(FLock);
      FCond.wait(lock, [this] { return FStopping || m_DownLoadInfo != nullptr; });
      // The stop flag wins over a stored request, so a request handed over but not yet taken up is
      // never served.
      if (FStopping) return;
      request = std::move(m_DownLoadInfo);
    }
    ProcessDownLoad(std::move(request));
    // Cleared only after the outcome is reported, so the manager sees this worker idle when woken.
    FBusy = false;
    m_Owner.Wake();
  }
}

void TDownLoader::ProcessDownLoad(std::unique_ptr<TMiniResRequest> Request) {
  try {
    const std::string url = m_Owner.ResURL() + EncodeUrlPath(SitePathOf(*Request));
    std::vector<std::uint8_t> data;
    try {
      m_HttpCli->Get(url, data, m_Owner.DownloadLimit(*Request));
    } catch (const std::exception& e) {
      m_Owner.Trace(FormatText(mini_texts::kDownloadError, e.what()));
      m_Owner.DownloadFailed(std::move(Request));
      return;
    }
    m_Owner.DownloadDone(std::move(Request), std::move(data));
  } catch (...) {
    m_Owner.Trace(mini_texts::kDownloadException);
  }
}

}  // namespace brevlin
