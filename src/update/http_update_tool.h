// Update tools that fetch over HTTP: a direct address, and the two net-disk share pages
// that hide the real address. A download that breaks off is resumed from where it stopped
// (a Range request), three tries in all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.h"
#include "update/update_tool.h"

namespace brevlin {

inline constexpr std::string_view kUpdateUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";
inline constexpr int kDownloadTries = 3;

// One GET of a page; the body as received. True only for status 200.
bool HttpGetText(std::string_view AURL, std::string& Text);

class THttpUpdateTool : public TUpdateTool {
 public:
  explicit THttpUpdateTool(TUpdateItem& AUpdateItem);
  std::int32_t GetSize() const override { return AnnouncedSize(); }
  bool DoDownload() override;

 protected:
  // The address the download fetches (the item's Url until a share page names another).
  void SetAddress(std::string Value) { FAddress = std::move(Value); }
  // The download of a share-page tool: the HTTP download once the page gave the real
  // address, otherwise the failure message and false.
  bool DownloadResolved(bool Resolved);

 private:
  std::string FAddress;
};

// The address that a Baidu share page gives behind \"dlink\":\" (double backslashes
// undone); nothing without the marker.
std::optional<std::string> BaiduDownloadLink(std::string_view Page);

class TBAIDUStoreUpdateTool : public THttpUpdateTool {
 public:
  using THttpUpdateTool::THttpUpdateTool;
  void Prepare() override;
  bool DoDownload() override;

 private:
  bool FURLChecked = false;
};

// The share-download address for a 360 share page ("surl : '...'," and "nid : '...',"),
// on `Host`; nothing when either marker is missing.
std::optional<std::string> NetDisk360QueryUrl(std::string_view Page, std::string_view Host);
// The address in the share-download answer ("downloadurl":"..."), backslashes removed.
std::optional<std::string> NetDisk360DownloadUrl(std::string_view Answer);

class T360StoreUpdateTool : public THttpUpdateTool {
 public:
  T360StoreUpdateTool(TUpdateItem& AUpdateItem, std::string Host)
      : THttpUpdateTool(AUpdateItem), FHost(std::move(Host)) {}
  void Prepare() override;
  bool DoDownload() override;

 private:
  std::string FHost;
  bool FURLChecked = false;
};

}  // namespace brevlin
