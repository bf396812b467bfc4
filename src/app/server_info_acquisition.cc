#include "app/server_info_acquisition.h"

#include <fstream>
#include <functional>
#include <limits>
#include <utility>

#include "app/server_lists_fill.h"
#include "crypto/keys.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "stored/serverinfo_texts.h"

namespace brevlin {

namespace {

namespace texts = stored::serverinfo;

constexpr std::int32_t kBuiltinPort = 7000;
constexpr std::int32_t kBuiltinImage = 1;
// Server-information pages and shield information are a few kilobytes; anything far
// larger is refused rather than held in memory.
constexpr std::uint64_t kMaxListReply = 16u << 20;

// Fills each "%s" of `format` with the next argument.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::filesystem::path ShieldPathIn(const std::filesystem::path& folder) {
  return folder / platform::SharedLibraryFileName(DecryptText(texts::kShieldLibrary));
}

// A file that is removed again unless it is kept.
class FileUntilKept {
 public:
  explicit FileUntilKept(std::filesystem::path Path) : FPath(std::move(Path)) {}
  ~FileUntilKept() {
    if (FPath.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
  }
  FileUntilKept(const FileUntilKept&) = delete;
  FileUntilKept& operator=(const FileUntilKept&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path Keep() { return std::exchange(FPath, {}); }

 private:
  std::filesystem::path FPath;
};

GameDisplayDefaults GameDefaultsOf(const TServerInfo& info) {
  GameDisplayDefaults defaults;
  defaults.FullScreen = info.FullScreen();
  defaults.VBlank = info.VBlank();
  defaults.Do3D = info.Do3D();
  if (info.DisplaySize() == ds1024) defaults.ScreenSize = std::pair(1024, 768);
  if (info.DisplaySize() == ds800) defaults.ScreenSize = std::pair(800, 600);
  return defaults;
}

std::filesystem::path ItemDescPath(const std::filesystem::path& launcher_folder, std::string_view file_name) {
  return launcher_folder / "data" / std::string(file_name);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(Text.substr(start));
      break;
    }
    lines.emplace_back(Text.substr(start, end - start));
    start = end + ((Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::filesystem::path ResourceFolderPath(const std::filesystem::path& HomePath, std::string_view ResFolder) {
  std::string relative(ResFolder);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::filesystem::path folder = std::filesystem::path(relative).lexically_normal();
  bool escapes = folder.has_root_path();
  for (const auto& part : folder) {
    if (part == "..") escapes = true;
  }
  if (escapes) throw std::runtime_error("the resource folder of the server information leaves the game folder");
  return HomePath / folder;
}

TServerInfoAcquisition::TServerInfoAcquisition(TServerInfo& ServerInfo, LauncherState& Launcher, IServerInfoHost& Host,
                                               ServerInfoAcquisitionSettings Settings)
    : FServerInfo(ServerInfo),
      FLauncher(Launcher),
      FHost(Host),
      FSettings(std::move(Settings)),
      FShield(ShieldPathIn(FSettings.LauncherFolder)) {
  if (!FSettings.Clock) FSettings.Clock = &platform::SystemClock();
}

bool TServerInfoAcquisition::CheckServerInfo(const TEmbeddedConfig& Config) {
  if (Config.UseShield) {
    FShield.Prepare(FHost.ShieldLibraryResource());
    if (!Config.ShieldInfoURL.empty()) {
      std::string label = DecryptText(texts::kShieldInfoLabel);
      bool fetched = FetchShieldInfo(label, Config.ShieldInfoURL);
      if (!fetched) {
        FHost.Print(mtNormal, DecryptText(texts::kShieldPrimaryFailed));
        fetched = FetchShieldInfo(label, Config.ShieldInfoURL1);
        if (!fetched) FHost.Print(mtNormal, DecryptText(texts::kShieldAllFailed));
      }
      if (fetched) StartShield();
    }
  }

  if (Config.UsesBuiltinServerList()) {
    // A list in place needs no word on the status line; a refused one ends like a
    // network list that never came: in the empty-list verdict.
    return Attempt(DecryptText(texts::kBuiltinListLabel), [this] { UseBuiltinServerList(); }) ||
           CheckServerListNotEmpty();
  }

  std::string label = DecryptText(texts::kServerListLabel);
  if (!FetchServerList(label, Config.ServerListURL)) {
    FHost.Print(mtNormal, DecryptText(texts::kListPrimaryFailed));
    if (!FetchServerList(label, Config.ServerListURL1)) {
      FHost.Print(mtNormal, DecryptText(texts::kListBackup1Failed));
      if (!FetchServerList(label, Config.ServerListURL2)) FHost.Print(mtNormal, DecryptText(texts::kListAllFailed));
    }
  }
  bool result = CheckServerListNotEmpty();
  std::string item_desc = DecryptText(texts::kItemDescFileName);
  std::error_code ec;
  if (!std::filesystem::exists(ItemDescPath(FSettings.LauncherFolder, item_desc), ec)) {
    DownloadItemDescList(Config.ServerListURL, item_desc);
  }
  return result;
}

platform::HttpClient TServerInfoAcquisition::ListClient() const {
  platform::HttpOptions options;
  options.UserAgent = DecryptText(texts::kUserAgent);
  options.NoCache = true;
  options.SilenceTimeout = FSettings.SilenceTimeout;
  options.MaxBody = kMaxListReply;
  return platform::HttpClient(std::move(options));
}

bool TServerInfoAcquisition::Attempt(std::string_view Label, const std::function<void()>& Step) {
  try {
    Step();
    return true;
  } catch (const std::exception& e) {
    FHost.Log(FormatText(DecryptText(texts::kFetchFailed), {Label, e.what()}));
    return false;
  }
}

bool TServerInfoAcquisition::FetchServerList(std::string_view Label, std::string_view Url) {
  if (Url.empty()) return false;
  return Attempt(Label, [&] {
    std::string body;
    ListClient().Get(Url, body);
    ApplyServerInfo(body);
  });
}

bool TServerInfoAcquisition::FetchShieldInfo(std::string_view Label, std::string_view Url) {
  if (Url.empty()) return false;
  return Attempt(Label, [&] {
    std::string body;
    ListClient().Get(Url, body);
    FShield.SetShieldInfo(platform::AnsiToUtf8(body));
  });
}

void TServerInfoAcquisition::ApplyServerInfo(std::string_view Body) {
  // Everything that can refuse the text runs on a copy before any of it is used, so a
  // refused text leaves the model, the lists, the micro-client and the security file as
  // the last accepted text left them. The copy starts from the model because a text
  // keeps what it does not name (the security files, the resource folder, ...).
  TServerInfo next;
  next.Assign(FServerInfo);
  next.Clear();
  std::vector<std::string> adjusted;
  object_xml::ReadNotes notes;
  notes.adjusted = [&adjusted](const std::string& note) { adjusted.push_back(note); };
  next.LoadFromString(platform::AnsiToUtf8(Body),
                      FSettings.ServerInfoKey.empty() ? KeySet::Builtin().server_info : FSettings.ServerInfoKey, notes);
  std::filesystem::path resource_folder = ResourceFolderPath(FLauncher.HomePath, next.ResFolder());
  FileUntilKept security_file(WriteSecurityFile(next.SecurityFiles()));
  std::filesystem::create_directories(resource_folder);

  // Every list from the network comes with the local server the game clients ask for
  // missing resources, so a list is not taken without it. It does not depend on the text
  // and starting it again is harmless, so it goes first: a failure leaves nothing to undo.
  FHost.StartLocalServer();
  TakeServerList(next);

  // From here on the text is taken: what still fails is optional and only logged.
  for (const std::string& note : adjusted) FHost.Log(DecryptText(texts::kValueAdjusted) + note);
  StartMiniClient();
  LoadGameSettings(GameDefaultsOf(FServerInfo));
  UseSecurityFile(security_file.Keep());
}

void TServerInfoAcquisition::TakeServerList(const TServerInfo& Next) {
  // The lists hold the model's server items, so the model and the lists change together
  // and go back together.
  TServerInfo previous;
  previous.Assign(FServerInfo);
  FServerInfo.Assign(Next);
  try {
    FillServerLists();
  } catch (...) {
    FServerInfo.Assign(previous);
    try {
      FillServerLists();
    } catch (...) {
      // The failure that refused the text is the one to report.
    }
    throw;
  }
}

void TServerInfoAcquisition::StartMiniClient() {
  if (!FServerInfo.EnabledMini() || FServerInfo.MiniURL().empty()) return;
  try {
    std::string site = SelectFastestSite(SplitLines(FServerInfo.MiniURL()));
    FHost.StartMiniClient(FServerInfo.MiniPwd(), site);
  } catch (const std::exception& e) {
    // The micro-client only fetches resources a game client lacks; the list stays usable
    // without it. Game clients are started without it, since none would answer them.
    FServerInfo.SetEnabledMini(false);
    FHost.Log(DecryptText(texts::kMiniStartFailed) + e.what());
  }
}

void TServerInfoAcquisition::LoadGameSettings(const std::optional<GameDisplayDefaults>& Defaults) {
  try {
    if (Defaults) FHost.SetGameDefaults(*Defaults);
    FHost.LoadGameSettings();
  } catch (const std::exception& e) {
    // The settings file is the player's own and would fail the same way under any other
    // list: the defaults stand, as they do for a player without one.
    FHost.Log(DecryptText(texts::kGameSettingsFailed) + e.what());
  }
}

std::filesystem::path TServerInfoAcquisition::WriteSecurityFile(const TSecurityFiles& Files) {
  // Created exclusively under a fresh name, so nothing placed there beforehand can
  // receive the list.
  FileUntilKept file(platform::UniqueTempFile("tmp", ".dat"));
  Files.SaveToFile(file.Path());
  return file.Keep();
}

void TServerInfoAcquisition::UseSecurityFile(const std::filesystem::path& File) {
  if (!FLauncher.SecurityFilePath.empty()) {
    std::error_code ignored;  // the list of an earlier load is no longer wanted
    std::filesystem::remove(FLauncher.SecurityFilePath, ignored);
  }
  FLauncher.SecurityFilePath = File.string();
}

std::string TServerInfoAcquisition::SelectFastestSite(const std::vector<std::string>& List) {
  std::int64_t best = std::numeric_limits<std::int32_t>::max();
  std::string site;
  std::string ping_path = DecryptText(texts::kPingPath);
  for (std::string line : List) {
    if (line.empty()) continue;  // an empty line is no address and never wins
    if (line.back() != '/') line += '/';
    std::int64_t ms = PingSite(line + ping_path);
    if (ms == -1) continue;
    best = std::min(best, ms);
    if (best == ms) site = line;
  }
  return site;
}

std::int64_t TServerInfoAcquisition::PingSite(std::string_view Url) {
  platform::HttpOptions options;
  options.UserAgent = DecryptText(texts::kUserAgent);
  options.SilenceTimeout = FSettings.SilenceTimeout;
  std::uint32_t started = FSettings.Clock->Ticks();
  auto elapsed = [&] { return static_cast<std::int64_t>(platform::TicksSince(started, FSettings.Clock->Ticks())); };
  try {
    std::string body;
    platform::HttpResponse response = platform::HttpClient(options).Get(Url, body);
    return response.Status == 200 ? elapsed() : -1;
  } catch (const platform::HttpStatusError& e) {
    return e.Status() == 404 ? elapsed() : -1;
  } catch (const std::exception& e) {
    FHost.Log(DecryptText(texts::kPingFailed) + e.what());
    return -1;
  }
}

void TServerInfoAcquisition::FillServerLists() {
  if (IServerListsView* view = FHost.ServerListsView()) brevlin::FillServerLists(FServerInfo, *view);
}

bool TServerInfoAcquisition::CheckServerListNotEmpty() {
  if (FServerInfo.ServerList().Count() == 0) {
    FHost.Print(mtError, DecryptText(texts::kListEmpty));
    return false;
  }
  FHost.Print(mtNormal, DecryptText(texts::kListReady));
  return true;
}

void TServerInfoAcquisition::DownloadItemDescList(std::string_view BaseUrl, std::string_view FileName) {
  // A plain file name only: it becomes part of a local path.
  if (FileName.empty() || FileName.find_first_of("/\\") != std::string_view::npos || FileName == "." ||
      FileName == "..") {
    return;
  }
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t slash = BaseUrl.find('/', start);
    parts.push_back(BaseUrl.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.size() < 3) return;
  std::string url = std::string(parts[0]) + "//" + std::string(parts[2]) + DecryptText(texts::kItemDescFolder) +
                    std::string(FileName);
  try {
    platform::HttpOptions options;
    options.SilenceTimeout = FSettings.SilenceTimeout;
    std::string body;
    platform::HttpClient(options).Get(url, body);
    std::filesystem::path target = ItemDescPath(FSettings.LauncherFolder, FileName);
    std::error_code ec;
    if (!std::filesystem::is_directory(target.parent_path(), ec)) return;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
  } catch (const std::exception&) {
    // ItemDescList.txt is optional: the game runs without it.
  }
}

void TServerInfoAcquisition::UseBuiltinServerList() {
  // Built on a copy and taken like a downloaded text, so a list the window refuses
  // leaves the model as it was. The built-in servers are appended to what the model holds.
  TServerInfo next;
  next.Assign(FServerInfo);
  next.SetResFolder(DecryptText(texts::kBuiltinResFolder));
  struct Entry {
    std::string_view group, name, host;
  };
  for (const Entry& entry : {Entry{texts::kBuiltinGroup1, texts::kBuiltinName1, texts::kBuiltinHost1},
                             Entry{texts::kBuiltinGroup2, texts::kBuiltinName2, texts::kBuiltinHost2},
                             Entry{texts::kBuiltinGroup3, texts::kBuiltinName3, texts::kBuiltinHost3}}) {
    TServerItem& server = next.ServerList().Add();
    server.SetGroupName(DecryptText(entry.group));
    server.SetDisplayName(DecryptText(entry.name));
    server.SetHost(DecryptText(entry.host));
    server.SetPort(kBuiltinPort);
    server.SetImageIndex(kBuiltinImage);
  }
  TakeServerList(next);
  // The built-in list carries no display defaults: the player's file alone sets them.
  LoadGameSettings(std::nullopt);
}

}  // namespace brevlin
