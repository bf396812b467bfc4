/*
 * HttpGetText fetches a page as text. THttpUpdateTool downloads FAddress into the temporary file
 * and resumes broken transfers. The two share-page tools use Prepare to read the real address out
 * of one or two pages. Their DoDownload then reuses the plain download. When Prepare does not find
 * an address, FURLChecked stays false and the download fails with a message.
 */
#include "update/http_update_tool.h"

#include <system_error>

#include "update/page_text.h"

namespace brevlin {
namespace fs = std::filesystem;

bool HttpGetText(std::string_view AURL, std::string& Text) {
  try {
    platform::HttpOptions options;
    options.UserAgent = std::string(kUpdateUserAgent);
    std::string body;
    const platform::HttpResponse response = platform::HttpClient(options).Get(AURL, body);
    // The pages' markers and addresses are ASCII, so the bytes are kept as they came.
    Text = std::move(body);
    // The body is handed back for any status, so only the return value says whether it is the
    // page.
    return response.Status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

// FAddress starts as the item's Url, and the share-page tools replace it in Prepare.
THttpUpdateTool::THttpUpdateTool(TUpdateItem& AUpdateItem) : TUpdateTool(AUpdateItem), FAddress(AUpdateItem.Url()) {}

bool THttpUpdateTool::DoDownload() {
  ResetProgress();
  SetFailReason({});
  platform::HttpOptions options;
  options.UserAgent = std::string(kUpdateUserAgent);
  options.OnProgress = [this](std::uint64_t received, std::optional<std::uint64_t> total) {
    ByteProgress(received, total);
  };
  platform::HttpClient client(options);
  // offset is the byte count already in the temporary file and is requested on the next try; 0
  // fetches from the start.
  std::uint64_t offset = 0;
  for (int attempt = 1;; ++attempt) {
    try {
      client.GetToFileFrom(FAddress, TempFileName(), offset);
      break;
    } catch (const platform::HttpTransferError& e) {
      // Cut short: the next try asks for the rest of the file.
      std::error_code ec;
      // If the size cannot be read, the next try starts over at 0. For example, 3 MB written of a
      // 10 MB file gives attempt 2 an offset of 3 MB.
      const std::uintmax_t have = fs::file_size(TempFileName(), ec);
      offset = ec ? 0 : have;
      // With kDownloadTries at 3, the third transfer failure ends the loop, and earlier ones retry
      // at once.
      if (attempt == kDownloadTries) {
        SetFailReason(e.what());
        return false;
      }
    } catch (const platform::HttpStatusError& e) {
      SetFailReason(e.what());
      return false;
    }
  }
  return TakeDownload();
}

bool THttpUpdateTool::DownloadResolved(bool Resolved) {
  // The qualified call runs the base HTTP download directly rather than the virtual override,
  // which would call back here.
  if (Resolved) return THttpUpdateTool::DoDownload();
  Print(UpdateItem().FileName() + "下载失败");
  SetFailReason("the share page names no download address");
  return false;
}

std::optional<std::string> BaiduDownloadLink(std::string_view Page) {
  // The marker is the escaped form \"dlink\":\" as the page writes it inside a quoted string.
  constexpr std::string_view kMarker = "\\\"dlink\\\":\\\"";
  const std::size_t start = Page.find(kMarker);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t value = start + kMarker.size();
  std::size_t end = Page.find('"', value);
  if (end == std::string_view::npos) end = Page.empty() ? 0 : Page.size() - 1;
  if (end < value) end = value;
  return RemoveAll(Page.substr(value, end - value), "\\\\");
}

void TBAIDUStoreUpdateTool::Prepare() {
  std::string page;
  if (!HttpGetText(UpdateItem().Url(), page)) return;
  std::optional<std::string> link = BaiduDownloadLink(page);
  if (!link) return;
  // The resolved link replaces the item's Url as well as the fetch address, while the 360 tool
  // changes only the address.
  UpdateItem().SetUrl(*link);
  SetAddress(*link);
  // Reached only when every step worked, and any early return leaves DoDownload to fail.
  FURLChecked = true;
}

bool TBAIDUStoreUpdateTool::DoDownload() { return DownloadResolved(FURLChecked); }

std::optional<std::string> NetDisk360QueryUrl(std::string_view Page, std::string_view Host) {
  const std::string_view surl = TextBetween(Page, "surl : '", "',").value_or("");
  const std::string_view nid = TextBetween(Page, "nid : '", "',").value_or("");
  if (surl.empty() || nid.empty()) return std::nullopt;
  // For example, surl 'abc' and nid '42' on host H give H/share/downloadfile?nid=42&shorturl=abc.
  return std::string(Host) + "/share/downloadfile?nid=" + std::string(nid) + "&shorturl=" + std::string(surl);
}

std::optional<std::string> NetDisk360DownloadUrl(std::string_view Answer) {
  const std::string_view url = TextBetween(Answer, "downloadurl\":\"", "\"").value_or("");
  if (url.empty()) return std::nullopt;
  return RemoveAll(url, "\\");
}

void T360StoreUpdateTool::Prepare() {
  std::string page;
  if (!HttpGetText(UpdateItem().Url(), page)) return;
  // There are two fetches: the share page gives the query address, and the answer to that query
  // gives the download address.
  const std::optional<std::string> query = NetDisk360QueryUrl(page, FHost);
  if (!query) return;
  std::string answer;
  if (!HttpGetText(*query, answer)) return;
  const std::optional<std::string> url = NetDisk360DownloadUrl(answer);
  if (!url) return;
  SetAddress(*url);
  FURLChecked = true;
}

bool T360StoreUpdateTool::DoDownload() { return DownloadResolved(FURLChecked); }

}  // namespace brevlin
