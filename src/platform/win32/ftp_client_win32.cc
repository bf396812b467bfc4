// WinINet's FTP client, blocking: the update worker thread waits on it as it waits on
// libcurl on Linux. The file is written through RandomAccessFile, so a game client may
// read the folder while the download runs.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/url_text.h"
#include "platform/ftp_client.h"
#include "platform/random_access_file.h"
#include "platform/win32/wide_text.h"

namespace brevlin::platform {
namespace {

struct InternetCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// Large enough that a fast line is not held up by calls, small enough for frequent progress.
constexpr DWORD kBlock = 64 * 1024;

std::string PathText(const std::filesystem::path& file) {
  std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// User, password and path arrive %-escaped, as libcurl takes them on Linux; the escapes
// stand for UTF-8 bytes.
std::wstring Unescaped(std::wstring_view part) {
  const std::string text = Utf8FromWide(part);
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return WideFromUtf8(bytes);
}

struct Target {
  std::wstring Host;
  INTERNET_PORT Port = INTERNET_DEFAULT_FTP_PORT;
  std::wstring User, Password;  // both empty: anonymous
  std::wstring Path;
};

Target Crack(const std::string& url) {
  std::wstring wide = WideFromUtf8(url);
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = 1;
  parts.dwHostNameLength = 1;
  parts.dwUserNameLength = 1;
  parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = 1;
  if (wide.empty() || !InternetCrackUrlW(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_FTP || parts.dwHostNameLength == 0) {
    throw FtpError("URL using bad/illegal format or missing URL: " + UrlWithoutPassword(url));
  }
  Target t;
  t.Host.assign(parts.lpszHostName, parts.dwHostNameLength);
  if (parts.nPort != 0) t.Port = parts.nPort;
  if (parts.dwUserNameLength > 0) t.User = Unescaped({parts.lpszUserName, parts.dwUserNameLength});
  if (parts.dwPasswordLength > 0) t.Password = Unescaped({parts.lpszPassword, parts.dwPasswordLength});
  // Read as libcurl reads it on Linux: relative to the login folder, "%2F" first for the root.
  std::wstring_view path(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (!path.empty() && path.front() == L'/') path.remove_prefix(1);
  t.Path = Unescaped(path);
  return t;
}

void TrimLineEnd(std::wstring& text) {
  text.resize(std::wcslen(text.c_str()));  // some versions count the terminator in
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
}

// The server's last reply on this thread, without its line end.
std::wstring LastReply() {
  DWORD code = 0;
  std::wstring text(1024, L'\0');
  DWORD length = static_cast<DWORD>(text.size());
  if (!InternetGetLastResponseInfoW(&code, text.data(), &length)) return {};
  text.resize(std::min<std::size_t>(length, text.size()));
  TrimLineEnd(text);
  return text;
}

// The server's own words where it refused (a login, a missing file), else the system's.
std::string FailureText(DWORD error) {
  if (error == ERROR_INTERNET_EXTENDED_ERROR) {
    std::wstring reply = LastReply();
    if (!reply.empty()) return Utf8FromWide(reply);
  }
  wchar_t* message = nullptr;
  DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     GetModuleHandleW(L"wininet.dll"), error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = n > 0 && message ? std::wstring(message, n) : std::wstring();
  LocalFree(message);
  TrimLineEnd(text);
  if (text.empty()) return "WinINet error " + std::to_string(error);
  return Utf8FromWide(text);
}

[[noreturn]] void Fail(const std::string& url) {
  throw FtpError(FailureText(GetLastError()) + ": " + UrlWithoutPassword(url));
}

// The file's size as the server states it ("213 <bytes>"), asked before the transfer
// because the control connection is busy during one. Binary type first: servers refuse
// SIZE in ASCII mode.
std::optional<std::uint64_t> AskSize(HINTERNET connection, const std::wstring& path) {
  if (!FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_BINARY, L"TYPE I", 0, nullptr)) return std::nullopt;
  std::wstring command = L"SIZE " + path;
  if (!FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), 0, nullptr)) return std::nullopt;
  const std::wstring reply = LastReply();
  if (reply.rfind(L"213 ", 0) != 0) return std::nullopt;
  std::uint64_t size = 0;
  bool digits = false;
  for (std::size_t i = 4; i < reply.size() && reply[i] >= L'0' && reply[i] <= L'9'; ++i) {
    size = size * 10 + static_cast<std::uint64_t>(reply[i] - L'0');
    digits = true;
  }
  if (!digits) return std::nullopt;
  return size;
}

// Removes the file unless the download completed.
class PartialFile {
 public:
  explicit PartialFile(const std::filesystem::path& file) : path_(file) {
    if (!file_.Open(file, FileAccess::Create)) throw FtpError("cannot create " + PathText(file));
  }
  ~PartialFile() {
    if (kept_) return;
    file_.Close();  // Windows removes no file that is open
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  void Write(const std::uint8_t* data, std::size_t n) {
    std::span<const std::uint8_t> piece(data, n);
    if (!file_.WriteAt(BytePieces(&piece, 1), static_cast<std::int64_t>(written_))) {
      throw FtpError("cannot write " + PathText(path_));
    }
    written_ += n;
  }

  std::uint64_t Written() const { return written_; }

  void Keep() {
    file_.Close();
    kept_ = true;
  }

 private:
  std::filesystem::path path_;
  RandomAccessFile file_;
  std::uint64_t written_ = 0;
  bool kept_ = false;
};

}  // namespace

void FtpGetToFile(std::string_view url, const std::filesystem::path& file, const FtpOptions& options) {
  const std::string address(url);
  PartialFile out(file);  // the older file goes whatever fails, as with libcurl
  const Target target = Crack(address);

  Internet session(InternetOpenW(L"Brevlin", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) Fail(address);
  DWORD silence = static_cast<DWORD>(std::max<std::int64_t>(1000, options.SilenceTimeout.count()));
  for (DWORD option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT}) {
    InternetSetOptionW(session.get(), option, &silence, sizeof(silence));
  }
  // Passive: the client opens the data connection too, which NAT and firewalls let through.
  Internet connection(InternetConnectW(
      session.get(), target.Host.c_str(), target.Port, target.User.empty() ? nullptr : target.User.c_str(),
      target.User.empty() ? nullptr : target.Password.c_str(), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0));
  if (!connection) Fail(address);

  const std::optional<std::uint64_t> total = AskSize(connection.get(), target.Path);
  Internet remote(FtpOpenFileW(connection.get(), target.Path.c_str(), GENERIC_READ,
                               FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 0));
  if (!remote) Fail(address);

  std::vector<std::uint8_t> block(kBlock);  // off the stack of the worker thread
  while (true) {
    DWORD n = 0;
    if (!InternetReadFile(remote.get(), block.data(), kBlock, &n)) Fail(address);
    if (n == 0) break;
    out.Write(block.data(), n);
    if (options.OnProgress) options.OnProgress(out.Written(), total);
  }
  // A transfer the server broke off ends like a complete one; the size it stated tells them apart.
  if (total && out.Written() != *total) {
    throw FtpError("Transferred a partial file: " + address);
  }
  remote.reset();
  out.Keep();
}

}  // namespace brevlin::platform
