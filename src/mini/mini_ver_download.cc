/*
 * Runs one version-package fetch at a time on a member thread. A start call clears the local copy,
 * joins any earlier fetch and launches a new one. That fetch downloads the package, loads it into
 * the manager, saves the bytes and reports through Done. The destructor aborts the fetcher before
 * it joins the thread.
 */
#include "mini/mini_ver_download.h"

#include "crypto/keys.h"
#include "imagelib/path_names.h"
#include "log/logger.h"
#include "mini/download_manager.h"
#include "mini/mini_res_file_info.h"
#include "mini/mini_texts.h"
#include "stored/mini_texts.h"

namespace brevlin {

using mini_texts::FormatText;

TMiniVerDownload::TMiniVerDownload(TDownLoaderManager& Manager, std::unique_ptr<IResourceFetcher> Fetcher)
    : FManager(Manager), FFetcher(std::move(Fetcher)) {}

TMiniVerDownload::~TMiniVerDownload() {
  FFetcher->Abort();
  Wait();
}

void TMiniVerDownload::Wait() {
  if (FThread.joinable()) FThread.join();
}

void TMiniVerDownload::DownLoadMiniClientVerFile(const std::string& Url, const std::filesystem::path& LocalFile,
                                                 const std::string& Password, TDone Done) {
  std::error_code ignored;
  std::filesystem::remove(LocalFile, ignored);
  if (Url.empty()) return;
  // The earlier thread must be joined before FThread is reassigned, because assigning over a
  // joinable std::thread calls std::terminate.
  Wait();
  const std::string address = Url + kMiniVerFileName;
  // The lambda copies the address, path, password and callback, because the caller's arguments may
  // be gone before the thread runs.
  FThread = std::thread(
      [this, address, LocalFile, Password, Done = std::move(Done)] { Fetch(address, LocalFile, Password, Done); });
}

void TMiniVerDownload::Fetch(const std::string& Address, const std::filesystem::path& LocalFile,
                             const std::string& Password, const TDone& Done) {
  bool loaded = false;
  std::string error;
  try {
    FManager.Trace(FormatText(mini_texts::kMiniVerRequest, Address.c_str()));
    std::vector<std::uint8_t> body;
    // No package we would load comes in a zlib stream longer than it may inflate to.
    FFetcher->Get(Address, body, kMaxPackageSize);
    std::filesystem::create_directories(LocalFile.parent_path());
    FManager.Trace(FormatText(mini_texts::kMiniVerSaved, PathToUtf8(LocalFile).c_str()));
    FManager.SetPassWord(Password);
    TMemoryStream stream(body);
    // Loading comes before WriteWholeFile, so a package whose load throws is never saved.
    FManager.LoadResVerPackFromStream(stream);
    WriteWholeFile(LocalFile, body);
    // Loaded follows the manager's state after the load, not merely the absence of an exception.
    loaded = FManager.IsResVerFileRead();
  } catch (const std::exception& e) {
    error = e.what();
    TLogger::AddLog(FormatText(DecryptText(stored::mini::kReasonFormat).c_str(),
                               DecryptText(stored::mini::kMiniVerFetchFailed).c_str(), e.what()),
                    llMessage);
  }
  if (Done) Done(loaded, error);
}

}  // namespace brevlin
