/*
 * Drives TServerInfoAcquisition against a local HTTP test server and a recording host. Across the
 * tests it fetches the server-list text from a primary address and two backups, printing each
 * fall-back. It applies a sealed text all or nothing, and puts the model and window back when a
 * step fails. It picks the fastest micro-client site by ping time, fetches ItemDescList.txt from
 * the list's host, and hands shield information to a test library's clinkStart. Texts are built
 * with Document, Text and Servers and sealed with the built-in server-info key. Ping times come
 * from a ManualClock that the server's request hooks advance.
 */
#include "app/server_info_acquisition.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "crypto/keys.h"
#include "fake_server_lists_view.h"
#include "model/server_info_json.h"
#include "model/server_info_limits.h"
#include "model/server_info_text.h"
#include "stored/serverinfo_texts.h"
#include "support/http_test_server.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace std::chrono_literals;
using testing::FakeView;
using testing::HttpReply;
using testing::HttpTestServer;
namespace texts = stored::serverinfo;

// The quoted status texts, word for word.
const std::string kListPrimaryFailed = "获取主服务器列表信息失败,正在尝试获取1号备用列表";
const std::string kListBackup1Failed = "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表";
const std::string kListAllFailed = "无法获取服务器列表...";
const std::string kShieldPrimaryFailed = "获取主服务器盾信息失败,正在尝试获取备用列表";
const std::string kShieldAllFailed = "无法获取服务器盾信息...";

// Records the host side of an acquisition: printed messages with their types, log lines, and the
// name of each step in the order it completed. view is what the window step returns, and
// shield_resource is what the shield resource request returns.
struct FakeHost : IServerInfoHost {
  std::vector<std::pair<TMessageType, std::string>> prints;
  std::vector<std::string> logs;
  std::vector<std::string> events;
  std::vector<std::pair<std::string, std::string>> mini;
  std::optional<GameDisplayDefaults> defaults;
  IServerListsView* view = nullptr;
  std::optional<Bytes> shield_resource;

  // Steps that throw, by event name: how many of their next calls fail (-1: every call).
  std::map<std::string, int> failing;

  // Records a step that went through; throws for one set to fail.
  void Step(const std::string& name) {
    // A positive count is spent one throw at a time, -1 is never spent and so always throws, and 0
    // lets the step through. With failing["local"] = 1, the first StartLocalServer throws and the
    // second is recorded.
    if (auto it = failing.find(name); it != failing.end() && it->second != 0) {
      if (it->second > 0) --it->second;
      throw std::runtime_error(name + " refused");
    }
    // A step that throws is not recorded, so events lists only the steps that went through.
    events.push_back(name);
  }

  void Print(TMessageType type, std::string_view message) override { prints.emplace_back(type, message); }
  void Log(std::string_view line) override { logs.emplace_back(line); }
  void StartMiniClient(const std::string& password, const std::string& site) override {
    // The step check comes first, so a refused start leaves mini without an entry.
    Step("mini");
    mini.emplace_back(password, site);
  }
  void StartLocalServer() override { Step("local"); }
  void SetGameDefaults(const GameDisplayDefaults& d) override {
    Step("defaults");
    defaults = d;
  }
  void LoadGameSettings() override { Step("settings"); }
  IServerListsView* ServerListsView() override {
    // Reaching the window counts as the "fill" step: making it throw means the lists cannot be
    // reached at all.
    Step("fill");
    return view;
  }
  std::optional<Bytes> ShieldLibraryResource() override { return shield_resource; }

  std::vector<std::string> PrintedTexts() const {
    std::vector<std::string> out;
    for (const auto& p : prints) out.push_back(p.second);
    return out;
  }
};

// Wraps a body in the TServerInfo root element that the sealing and parsing expect.
std::string Document(std::string_view body) { return "<TServerInfo>" + std::string(body) + "</TServerInfo>"; }

// Seals the document with the built-in server-info key and places it between #ServerInfo# markers
// inside an HTML page, the shape a downloaded list has.
std::string Text(std::string_view body) {
  return "<html><body>#ServerInfo#" + SealServerInfoDocument(Document(body), KeySet::Builtin().server_info, false) +
         "#ServerInfo#</body></html>";
}

// Builds a TServerList collection, one item per name, each in group G with the same host and port.
// Servers({"a", "b"}) yields two items shown as G/a and G/b.
std::string Servers(std::initializer_list<const char*> names) {
  std::string list = "<ServerList>(TServerList)";
  for (const char* name : names) {
    list += std::string("<TServerItem><GroupName>G</GroupName><DisplayName>") + name +
            "</DisplayName><Host>127.0.0.1</Host><Port>7000</Port></TServerItem>";
  }
  return list + "</ServerList>";
}

// Status defaults to 200, so most routes need only a body.
HttpReply Reply(std::string body, int status = 200) {
  HttpReply r;
  r.body = std::move(body);
  r.status = status;
  return r;
}

// Points the user's temporary folder at `folder` while it lives: TMPDIR on Linux, TMP
// (the first place GetTempPath looks) on Windows.
class TemporaryFolderOverride {
 public:
  // The previous value is kept only if the variable was set. The destructor then restores it, or
  // removes the variable when there was none.
  explicit TemporaryFolderOverride(const std::filesystem::path& folder) {
    if (const char* old = std::getenv(kVariable)) old_ = old;
    Set(folder.string().c_str());
  }
  ~TemporaryFolderOverride() { Set(old_ ? old_->c_str() : nullptr); }
  TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
  TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

 private:
#ifdef _WIN32
  static constexpr const char* kVariable = "TMP";
  static void Set(const char* value) { ::_putenv_s(kVariable, value ? value : ""); }  // "" removes it
#else
  static constexpr const char* kVariable = "TMPDIR";
  // A null value removes the variable, so the environment ends as it was before the override.
  static void Set(const char* value) { value ? ::setenv(kVariable, value, 1) : ::unsetenv(kVariable); }
#endif
  std::optional<std::string> old_;
};

// Creates the folder and returns it, so it can feed a member initializer. temp_folder_ is declared
// after dir_, so dir_ exists when this runs.
std::filesystem::path MadeFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return folder;
}

class AcquisitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder must exist for ItemDescList.txt to be written. One test removes it to check
    // that no file appears.
    std::filesystem::create_directories(launcher());
    std::filesystem::create_directories(launcher() / "data");
    std::filesystem::create_directories(home());
    launcher_.HomePath = home();
    host_.view = view_.get();
  }
  std::filesystem::path launcher() const { return dir_ / "launcher"; }
  std::filesystem::path home() const { return dir_ / "home"; }

  ServerInfoAcquisitionSettings Settings() {
    ServerInfoAcquisitionSettings s;
    s.LauncherFolder = launcher();
    // A request with no answer within 300 ms counts as unanswered, which keeps the silent routes
    // short.
    s.SilenceTimeout = 300ms;
    s.Clock = &clock_;
    return s;
  }
  TServerInfoAcquisition& Acquisition() {
    // Built once per test on first use, so shield state and the security-file path carry over
    // between calls. host_.failing and view_ can still be changed afterwards, because the
    // acquisition refers to them.
    if (!acquisition_) acquisition_ = std::make_unique<TServerInfoAcquisition>(info_, launcher_, host_, Settings());
    return *acquisition_;
  }
  static TEmbeddedConfig Config(std::string primary, std::string backup1 = "", std::string backup2 = "") {
    TEmbeddedConfig c;
    c.ServerListURL = std::move(primary);
    c.ServerListURL1 = std::move(backup1);
    c.ServerListURL2 = std::move(backup2);
    return c;
  }
  // A launcher of its own, for a case that runs the whole acquisition.
  struct Run {
    // Separate model, host, launcher and window for one case of a loop, so cases share only the
    // HTTP server, the clock and dir_.
    TServerInfo info;
    FakeHost host;
    LauncherState launcher;
    std::unique_ptr<FakeView> view = FakeView::Standard();
  };
  std::unique_ptr<Run> NewRun() const {
    auto run = std::make_unique<Run>();
    run->launcher.HomePath = home();
    // The host must point at this run's own window, not the fixture's.
    run->host.view = run->view.get();
    return run;
  }
  void ServePrimaryAndBackup();
  // Advances the fake tick count by `ms` when the request arrives.
  HttpReply Timed(std::uint32_t ms, int status = 200) {
    HttpReply r = Reply("pong", status);
    // The clock moves when the request arrives, so the ping measured for this route is exactly ms
    // ticks.
    r.on_request = [this, ms] { clock_.Advance(ms); };
    return r;
  }

  testing::TempDir dir_;
  // The security files the acquisition writes for the game client go with dir_.
  TemporaryFolderOverride temp_folder_{MadeFolder(dir_ / "tmp")};
  HttpTestServer server_;
  FakeHost host_;
  LauncherState launcher_;
  TServerInfo info_;
  std::unique_ptr<FakeView> view_ = FakeView::Standard();
  // Starts 296 ticks below 2^32, so any advance of 296 or more crosses the wrap and elapsed times
  // must be taken modulo the wrap.
  testing::ManualClock clock_{4294967000u};  // wraps during the tests
  std::unique_ptr<TServerInfoAcquisition> acquisition_;
};

TEST_F(AcquisitionTest, FallsBackToTheFirstBackupAndFetchesItemDescListFromThePrimaryHost) {
  HttpTestServer backup_server;
  // The primary answers 404, which brings the first fall-back message. Backup 1 answers and is
  // taken, so backup 2 is never asked.
  server_.Route("/list.txt", Reply("gone", 404));
  // Routed on the primary's server only, so a file saved shows that ItemDescList.txt came from the
  // primary's host while the list came from the backup.
  server_.Route("/RED_Def/ItemDescList.txt", Reply("items\r\nbody"));
  backup_server.Route("/b1.txt", Reply(Text(Servers({"one", "two"}))));
  backup_server.Route("/b2.txt", Reply(Text(Servers({"never"}))));

  EXPECT_TRUE(Acquisition().CheckServerInfo(
      Config(server_.Url("/list.txt"), backup_server.Url("/b1.txt"), backup_server.Url("/b2.txt"))));

  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, DecryptText(texts::kListReady)}));
  EXPECT_EQ(host_.prints[0].first, mtNormal);
  EXPECT_EQ(host_.prints[1].first, mtNormal);
  ASSERT_EQ(info_.ServerList().Count(), 2u);
  EXPECT_EQ(info_.ServerList().Items(1).DisplayName(), "two");
  EXPECT_EQ(backup_server.RequestCount("/b2.txt"), 0u);  // the first text that applies wins
  EXPECT_EQ(testing::ReadFile(launcher() / "data" / "ItemDescList.txt"), "items\r\nbody");
  ASSERT_EQ(host_.logs.size(), 1u);
  // The one log line, for the failed primary, starts with the fixed prefix quoted here.
  EXPECT_EQ(host_.logs[0].rfind("获取服务器列表失败：", 0), 0u) << host_.logs[0];
  EXPECT_EQ(view_->combos[0]->entries.size(), 2u);

  // The list requests name the launcher's user agent and refuse cached copies.
  auto request = backup_server.Requests().at(0);
  EXPECT_EQ(request.headers["user-agent"], "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0");
  EXPECT_EQ(request.headers["cache-control"], "no-cache");
  EXPECT_EQ(request.headers["pragma"], "no-cache");
}

TEST_F(AcquisitionTest, ReportsEveryFallBackWhenNoAddressAnswers) {
  // A silent reply never answers, so the request ends at the 300 ms silence timeout.
  HttpReply silent;
  silent.silent = true;
  // Primary 500, backup 1 silent and backup 2 refused: three fall-back texts, then the empty-list
  // error, with one log line per address.
  server_.Route("/list.txt", Reply("oops", 500));
  server_.Route("/b1.txt", silent);
  EXPECT_FALSE(Acquisition().CheckServerInfo(
      Config(server_.Url("/list.txt"), server_.Url("/b1.txt"), testing::RefusedUrl("/b2.txt"))));
  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, kListBackup1Failed, kListAllFailed,
                                                            DecryptText(texts::kListEmpty)}));
  EXPECT_EQ(host_.prints.back().first, mtError);
  EXPECT_EQ(host_.logs.size(), 3u);
  EXPECT_EQ(server_.RequestCount("/RED_Def/ItemDescList.txt"), 1u);  // tried whatever the fetches gave
  EXPECT_FALSE(std::filesystem::exists(launcher() / "data" / "ItemDescList.txt"));
  EXPECT_TRUE(host_.events.empty());  // nothing was applied
}

TEST_F(AcquisitionTest, ATextThatCannotBeAppliedMakesTheLauncherTryTheNextBackup) {
  // The markers are present but the sealed part is not valid, so the primary is refused at
  // decoding.
  server_.Route("/list.txt", Reply("<html>#ServerInfo#garbage#ServerInfo#</html>"));
  server_.Route("/b1.txt",
                Reply(Text("<MiniPwd>secret-pw</MiniPwd><ResFolder>..\\..\\outside\\</ResFolder>" + Servers({"b1"}))));
  server_.Route("/b2.txt", Reply(Text("<ResFolder>Res\\Sub\\</ResFolder>" + Servers({"b2"}))));
  EXPECT_TRUE(
      Acquisition().CheckServerInfo(Config(server_.Url("/list.txt"), server_.Url("/b1.txt"), server_.Url("/b2.txt"))));
  EXPECT_EQ(host_.PrintedTexts(),
            (std::vector<std::string>{kListPrimaryFailed, kListBackup1Failed, DecryptText(texts::kListReady)}));
  EXPECT_EQ(info_.ServerList().Items(0).DisplayName(), "b2");
  // A backslash path in ResFolder becomes a real directory under the home folder.
  EXPECT_TRUE(std::filesystem::is_directory(home() / "Res" / "Sub"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "outside"));
  ASSERT_EQ(host_.logs.size(), 2u);
  for (const std::string& line : host_.logs) {  // neither the text nor its secrets reach the log
    // Checks both refused texts: the garbage payload and the refused password stay out of the log
    // lines.
    EXPECT_EQ(line.find("garbage"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-pw"), std::string::npos) << line;
  }
}

TEST_F(AcquisitionTest, ABackupWithoutServersEndsInTheEmptyListError) {
  // The text decodes and is accepted, but holds no servers, so the result is the empty-list error.
  server_.Route("/b1.txt", Reply(Text("<LoginURL>x</LoginURL>")));
  std::filesystem::create_directories(launcher() / "data");
  // ItemDescList.txt is already there, so no request is made for it.
  std::ofstream(launcher() / "data" / "ItemDescList.txt") << "present";
  EXPECT_FALSE(Acquisition().CheckServerInfo(Config(testing::RefusedUrl("/list.txt"), server_.Url("/b1.txt"))));
  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, DecryptText(texts::kListEmpty)}));
  EXPECT_EQ(server_.RequestCount("/RED_Def/ItemDescList.txt"), 0u);  // present already
}

TEST_F(AcquisitionTest, AnEmptyBackupAddressFailsAtOnce) {
  // Empty backup addresses are not requested, but each still prints its fall-back message in turn.
  EXPECT_FALSE(Acquisition().CheckServerInfo(Config(server_.Url("/missing"), "", "")));
  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, kListBackup1Failed, kListAllFailed,
                                                            DecryptText(texts::kListEmpty)}));
  EXPECT_EQ(host_.logs.size(), 1u);  // only the primary was tried
}

TEST_F(AcquisitionTest, TheBuiltInListNeedsNoNetwork) {
  // Both "local" and an empty primary pick the built-in list. The backup in the config is never
  // asked, so no request reaches the server.
  for (const char* address : {"local", ""}) {
    TServerInfo info;
    FakeHost host;
    auto view = FakeView::Standard();
    host.view = view.get();
    // Each address gets its own model, host and window so the counts below cover one acquisition.
    TServerInfoAcquisition acquisition(info, launcher_, host, Settings());
    TEmbeddedConfig config = Config(address, server_.Url("/b1.txt"));
    EXPECT_TRUE(acquisition.CheckServerInfo(config)) << address;
    ASSERT_EQ(info.ServerList().Count(), 3u);
    for (const TServerItem& server : info.ServerList().All()) {
      EXPECT_EQ(server.Port(), 7000);
      EXPECT_EQ(server.ImageIndex(), 1);
      EXPECT_TRUE(server.Selectable());
    }
    EXPECT_EQ(info.ResFolder(), DecryptText(texts::kBuiltinResFolder));
    EXPECT_EQ(view->trees[0]->groups.size(), 2u);
    EXPECT_EQ(view->trees[0]->groups[0].children.size(), 2u);
    EXPECT_EQ(view->resolutions[0]->entries.size(), 9u);
    EXPECT_TRUE(host.prints.empty());
    EXPECT_EQ(host.events, (std::vector<std::string>{"fill", "settings"}));  // no local server, no security file
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(AcquisitionTest, ApplyRunsTheStepsInOrderAndWritesTheSecurityFile) {
  // Starts the clock at 0 for this test.
  clock_.Set(0);
  // site1 refuses connections, so site2 wins and comes back with a trailing slash, which is the
  // site passed to the micro-client.
  server_.Route("/site2/Resource/Ping", Timed(50));
  Acquisition().ApplyServerInfo(
      Text("<EnabledMini>True</EnabledMini><MiniPwd>pw</MiniPwd><MiniURL>" + testing::RefusedUrl("/site1") + "\r\n" +
           server_.Url("/site2") +
           "</MiniURL><FullScreen>True</FullScreen><VBlank>False</VBlank><DisplaySize>ds800</DisplaySize>"
           "<SecurityFiles>(TSecurityFiles)<TSecurityFile><FileName>a.wzl</FileName><Password>p</Password>"
           "</TSecurityFile></SecurityFiles>" +
           Servers({"one"})));
  // The local server starts before the lists are filled; the micro-client, display defaults and
  // player's settings follow in that order.
  EXPECT_EQ(host_.events, (std::vector<std::string>{"local", "fill", "mini", "defaults", "settings"}));
  EXPECT_EQ(host_.mini.at(0), std::pair(std::string("pw"), server_.Url("/site2/")));
  ASSERT_TRUE(host_.defaults);
  EXPECT_TRUE(host_.defaults->FullScreen);
  EXPECT_FALSE(host_.defaults->VBlank);
  // Do3D is true though the text never sets it. DisplaySize ds800 becomes 800 by 600.
  EXPECT_TRUE(host_.defaults->Do3D);
  EXPECT_EQ(host_.defaults->ScreenSize, std::pair(800, 600));

  ASSERT_FALSE(launcher_.SecurityFilePath.empty());
  std::filesystem::path first = launcher_.SecurityFilePath;
  EXPECT_EQ(first.extension(), ".dat");
  // The security file is made in the redirected temporary folder as tmp*.dat and can be read back
  // as a TSecurityFiles collection.
  EXPECT_EQ(first.filename().string().rfind("tmp", 0), 0u);
  TServerInfo reader;
  reader.SecurityFiles().LoadFromFile(first);
  ASSERT_EQ(reader.SecurityFiles().Count(), 1u);
  EXPECT_EQ(reader.SecurityFiles().Items(0).Password(), "p");

  // A second load: no micro-client without a site list, sizes by DisplaySize, a fresh
  // security file in place of the first.
  host_.events.clear();
  // EnabledMini is on but there is no site list, so no micro-client step runs. dsNormal leaves the
  // screen size unset, and the earlier security file is removed.
  Acquisition().ApplyServerInfo(Text("<EnabledMini>True</EnabledMini><DisplaySize>dsNormal</DisplaySize>"));
  EXPECT_EQ(host_.events, (std::vector<std::string>{"local", "fill", "defaults", "settings"}));
  EXPECT_FALSE(host_.defaults->ScreenSize);
  EXPECT_NE(launcher_.SecurityFilePath, first.string());
  EXPECT_FALSE(std::filesystem::exists(first));
  // An empty text takes the default display size, ds1024, so the size becomes 1024 by 768.
  Acquisition().ApplyServerInfo(Text(""));
  EXPECT_EQ(host_.defaults->ScreenSize, std::pair(1024, 768));  // the default ds1024
}

// Every path under the folder, recursively, for before-and-after comparisons.
std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files.insert(entry.path());
  return files;
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

std::string ComboTexts(const testing::FakeView& view) {
  std::string texts;
  // Joins the first combobox's texts with ";", so ["a", "b"] gives "a;b;".
  for (const auto& entry : view.combos[0]->entries) texts += entry.first + ";";
  return texts;
}

// A text is checked in full before any of it is used: whatever refuses it, the model,
// the lists, the micro-client, the local server and the security file stay as the
// last accepted text left them.
TEST_F(AcquisitionTest, ARefusedTextLeavesNoTrace) {
  testing::TempDir temp;
  // Replaces the fixture's temporary folder with one of its own, so temp_files holds only this
  // test's security file.
  TemporaryFolderOverride temp_override(temp.path());
  // A file stands where the resource folder would be made, so "Blocked\Sub\" cannot be created.
  std::ofstream(home() / "Blocked") << "a file where the resource folder would go";
  server_.Route("/site/Resource/Ping", Timed(1));

  // The accepted text whose model, window, security file and folders every refused case must leave
  // unchanged.
  Acquisition().ApplyServerInfo(
      Text("<LoginURL>old</LoginURL><ResFolder>Old\\</ResFolder><SecurityFiles>(TSecurityFiles)"
           "<TSecurityFile><FileName>old.wzl</FileName></TSecurityFile></SecurityFiles>" +
           Servers({"old"})));
  const nlohmann::ordered_json model = ServerInfoToJson(info_);
  const std::string security_path = launcher_.SecurityFilePath;
  const std::string security_bytes = testing::ReadFile(security_path);
  const std::string combo = ComboTexts(*view_);
  const auto home_files = FilesIn(dir_.path());
  const auto temp_files = FilesIn(temp.path());
  // Exactly one security file exists after the accepted text.
  ASSERT_EQ(temp_files.size(), 1u);
  host_.events.clear();

  const std::string fresh =
      "<LoginURL>new</LoginURL><EnabledMini>True</EnabledMini><MiniPwd>new</MiniPwd><MiniURL>" + server_.Url("/site") +
      "</MiniURL><SecurityFiles>(TSecurityFiles)<TSecurityFile><FileName>new.wzl</FileName></TSecurityFile>"
      "</SecurityFiles>" +
      Servers({"new"});
  struct Case {
    const char* why;
    std::string text;
  };
  // The fault comes either before the fresh content or after its server list, so a refusal must
  // come from checking the whole text before the lists or any other part is used.
  const std::vector<Case> cases = {
      {"climbs out of the game folder", Text("<ResFolder>..\\..\\outside\\</ResFolder>" + fresh)},
      {"absolute resource folder", Text("<ResFolder>/tmp/absolute/</ResFolder>" + fresh)},
      {"resource folder cannot be made", Text("<ResFolder>Blocked\\Sub\\</ResFolder>" + fresh)},
      {"a number that does not parse, after the lists", Text(fresh + "<MaxClient>abc</MaxClient>")},
      {"a collection beyond its cap",
       Text(fresh + "<UpdateItems>(TUpdateItems)" + Repeat("<i/>", kMaxCollectionItems + 1) + "</UpdateItems>")},
  };
  for (const Case& c : cases) {
    EXPECT_ANY_THROW(Acquisition().ApplyServerInfo(c.text)) << c.why;
    EXPECT_EQ(ServerInfoToJson(info_), model) << c.why;
    EXPECT_TRUE(host_.events.empty()) << c.why;
    EXPECT_TRUE(host_.mini.empty()) << c.why;
    EXPECT_EQ(server_.RequestCount("/site/Resource/Ping"), 0u) << c.why;
    EXPECT_EQ(ComboTexts(*view_), combo) << c.why;
    EXPECT_EQ(launcher_.SecurityFilePath, security_path) << c.why;
    EXPECT_EQ(testing::ReadFile(security_path), security_bytes) << c.why;
    EXPECT_EQ(FilesIn(temp.path()), temp_files) << c.why;
    EXPECT_EQ(FilesIn(dir_.path()), home_files) << c.why;
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/absolute"));
}

TEST_F(AcquisitionTest, WhenEveryTextIsRefusedTheListFromBeforeDecides) {
  // The primary's resource folder climbs out of the game folder, so that text is refused.
  server_.Route("/list.txt", Reply(Text("<ResFolder>..\\outside\\</ResFolder>" + Servers({"refused"}))));
  // The test expects this text to be refused too; with backup 2 refusing connections, nothing is
  // taken and the model keeps its empty list.
  server_.Route("/b1.txt", Reply(Text(Servers({"refused too"}) + "<ClientType>x</ClientType>")));
  EXPECT_FALSE(Acquisition().CheckServerInfo(
      Config(server_.Url("/list.txt"), server_.Url("/b1.txt"), testing::RefusedUrl("/b2.txt"))));
  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, kListBackup1Failed, kListAllFailed,
                                                            DecryptText(texts::kListEmpty)}));
  EXPECT_EQ(info_.ServerList().Count(), 0u);
  EXPECT_TRUE(host_.events.empty());
  EXPECT_EQ(host_.logs.size(), 3u);
}

// A server combobox that refuses its next `failures` entries (-1: every entry). The
// tree is filled before the combobox, so a refusal leaves the window half filled.
struct FailingCombo : testing::FakeServerCombo {
  // Same counting as FakeHost::failing: positive counts down, -1 always throws, 0 passes.
  int failures = 0;
  void Add(const std::string& text, const TServerItem* item) override {
    if (failures != 0) {
      if (failures > 0) --failures;
      throw std::runtime_error("combobox refused");
    }
    FakeServerCombo::Add(text, item);
  }
};

// What the first tree and combobox show, "tree:<group>/<name>" and "combo:<name>"; an
// entry whose item is not one of the model's server items is marked "(stale)".
std::vector<std::string> Shown(const FakeView& view, const TServerInfo& info) {
  // The addresses of the model's current items. An entry pointing anywhere else is stale, such as
  // one kept from a list that was put back.
  std::set<const TServerItem*> items;
  for (const TServerItem& item : info.ServerList().All()) items.insert(&item);
  auto mark = [&items](const TServerItem* item) { return items.count(item) ? "" : "(stale)"; };
  std::vector<std::string> shown;
  for (const auto& group : view.trees[0]->groups) {
    for (const auto& node : group.children) shown.push_back("tree:" + group.text + "/" + node.text + mark(node.item));
  }
  for (const auto& [text, item] : view.combos[0]->entries) shown.push_back("combo:" + text + mark(item));
  return shown;
}

// A text that asks for the micro-client with password `name` and protects "<name>.wzl".
std::string MiniText(const std::string& name, const std::string& site, std::initializer_list<const char*> servers) {
  // The password and the protected file share the name, so a check of either shows which text was
  // taken.
  return Text("<EnabledMini>True</EnabledMini><MiniPwd>" + name + "</MiniPwd><MiniURL>" + site +
              "</MiniURL><SecurityFiles>(TSecurityFiles)<TSecurityFile><FileName>" + name +
              ".wzl</FileName></TSecurityFile></SecurityFiles>" + Servers(servers));
}

std::string ProtectedFileIn(const std::string& security_file) {
  TServerInfo reader;
  reader.SecurityFiles().LoadFromFile(security_file);
  // "" when the file does not hold exactly one security entry.
  return reader.SecurityFiles().Count() == 1 ? reader.SecurityFiles().Items(0).FileName() : "";
}

// At "/list.txt" servers p1 and p2, at "/b1.txt" server b1; both ask for the
// micro-client with the site "/site", with password and protected file named "primary"
// and "backup".
void AcquisitionTest::ServePrimaryAndBackup() {
  // Both texts name the same site, so a ping happens whichever text is taken.
  server_.Route("/site/Resource/Ping", Timed(1));
  server_.Route("/list.txt", Reply(MiniText("primary", server_.Url("/site"), {"p1", "p2"})));
  server_.Route("/b1.txt", Reply(MiniText("backup", server_.Url("/site"), {"b1"})));
}

// The local server and the window's lists are part of taking a list: when one of them
// fails, the text is refused as a whole and the next address is tried. Nothing of a
// refused text is used: not its servers, not its micro-client site, not its security file.
TEST_F(AcquisitionTest, ALocalServerOrListFillThatFailsRefusesTheTextAndTheNextAddressIsTried) {
  ServePrimaryAndBackup();
  struct Case {
    const char* step;
    int failures;  // -1: every attempt fails
  };
  // A count of 1 refuses the primary only and backup 1 is taken. A count of -1 refuses both,
  // ending in the empty-list error.
  for (const Case c : {Case{"local", 1}, Case{"fill", 1}, Case{"local", -1}, Case{"fill", -1}}) {
    SCOPED_TRACE(std::string(c.step) + " failing " + std::to_string(c.failures));
    auto run = NewRun();
    auto& [info, host, launcher, view] = *run;
    auto combo = std::make_unique<FailingCombo>();
    if (c.step == std::string("local")) host.failing["local"] = c.failures;
    // The combobox refuses an entry after the tree has taken the servers, which leaves the window
    // half filled.
    if (c.step == std::string("fill")) combo->failures = c.failures;
    view->combos[0] = std::move(combo);
    TServerInfoAcquisition acquisition(info, launcher, host, Settings());

    const bool ready = acquisition.CheckServerInfo(Config(server_.Url("/list.txt"), server_.Url("/b1.txt")));

    if (c.failures == 1) {
      EXPECT_TRUE(ready);
      EXPECT_EQ(host.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, DecryptText(texts::kListReady)}));
      EXPECT_EQ(Shown(*view, info), (std::vector<std::string>{"tree:G/b1", "combo:b1"}));
      EXPECT_EQ(host.mini, (std::vector<std::pair<std::string, std::string>>{{"backup", server_.Url("/site/")}}));
      ASSERT_FALSE(launcher.SecurityFilePath.empty());
      EXPECT_EQ(ProtectedFileIn(launcher.SecurityFilePath), "backup.wzl");
      // Only the backup's security file is in the temporary folder, so the refused primary left
      // none behind.
      EXPECT_EQ(FilesIn(dir_ / "tmp"), std::set<std::filesystem::path>{launcher.SecurityFilePath});
      ASSERT_EQ(host.logs.size(), 1u);
      // The one log line is the primary's refusal and carries the failing step's message.
      EXPECT_NE(host.logs[0].find("refused"), std::string::npos) << host.logs[0];
    } else {
      EXPECT_FALSE(ready);
      EXPECT_EQ(host.PrintedTexts(), (std::vector<std::string>{kListPrimaryFailed, kListBackup1Failed, kListAllFailed,
                                                               DecryptText(texts::kListEmpty)}));
      EXPECT_EQ(info.ServerList().Count(), 0u);
      EXPECT_EQ(Shown(*view, info), std::vector<std::string>{});
      EXPECT_TRUE(host.mini.empty());
      EXPECT_TRUE(launcher.SecurityFilePath.empty());
      EXPECT_EQ(FilesIn(dir_ / "tmp"), std::set<std::filesystem::path>{});
      // One log line for each refused address.
      EXPECT_EQ(host.logs.size(), 2u);
    }
    // Display defaults are set only for the text that is taken.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "defaults"), c.failures == 1 ? 1 : 0);
    // Every run shares dir_/tmp, so removing the file keeps the next case's folder check to its
    // own file.
    if (!launcher.SecurityFilePath.empty()) std::filesystem::remove(launcher.SecurityFilePath);
  }
}

// When a list is already shown, a failure while taking the next one puts the model and
// the window back as they were; the lists point at the model's servers again.
TEST_F(AcquisitionTest, AFailureWhileTakingATextPutsBackTheListFromBefore) {
  auto combo = std::make_unique<FailingCombo>();
  // The reference is kept before ownership moves into the window, so the loop can arm failures
  // later.
  FailingCombo& failing_combo = *combo;
  view_->combos[0] = std::move(combo);
  server_.Route("/site/Resource/Ping", Timed(1));
  // The baseline list. Its model, window and security file are what every failed apply must put
  // back.
  Acquisition().ApplyServerInfo(Text("<LoginURL>old</LoginURL>" + Servers({"old1", "old2"})));
  const nlohmann::ordered_json model = ServerInfoToJson(info_);
  const std::string security_path = launcher_.SecurityFilePath;
  const std::vector<std::string> shown = {"tree:G/old1", "tree:G/old2", "combo:old1", "combo:old2"};
  ASSERT_EQ(Shown(*view_, info_), shown);

  // A number at its bound too: its note belongs to a text that is taken.
  const std::string fresh = Text(
      "<LoginURL>new</LoginURL><FullScreen>True</FullScreen><MaxClient>256</MaxClient><EnabledMini>True</EnabledMini>"
      "<MiniURL>" +
      server_.Url("/site") + "</MiniURL>" + Servers({"new1", "new2", "new3"}));
  for (const char* step : {"local", "fill"}) {
    SCOPED_TRACE(step);
    // The first StartLocalServer throws, before any list is touched.
    if (step == std::string("local")) host_.failing["local"] = 1;
    if (step == std::string("fill")) failing_combo.failures = 1;  // after the tree took the new servers
    host_.events.clear();
    EXPECT_THROW(Acquisition().ApplyServerInfo(fresh), std::runtime_error);
    EXPECT_EQ(ServerInfoToJson(info_), model);
    EXPECT_EQ(Shown(*view_, info_), shown);
    // The browser's last page is still the old LoginURL, not "new".
    EXPECT_EQ(view_->browsers[0]->visited.back(), "old");
    EXPECT_TRUE(host_.mini.empty());
    EXPECT_EQ(server_.RequestCount("/site/Resource/Ping"), 0u);
    // The only defaults recorded are the baseline's, so the refused text's full-screen setting
    // never reached the host.
    EXPECT_FALSE(host_.defaults->FullScreen);
    for (const char* later : {"mini", "defaults", "settings"}) {
      EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), later), 0) << later;
    }
    // MaxClient 256 would be adjusted and logged, but that note is dropped along with the refused
    // text.
    EXPECT_TRUE(host_.logs.empty());
    EXPECT_EQ(launcher_.SecurityFilePath, security_path);
    EXPECT_EQ(FilesIn(dir_ / "tmp"), std::set<std::filesystem::path>{security_path});
  }
}

// The micro-client is an optional service and the player's game settings are the
// player's own: when either fails, the list is taken anyway and the failure is logged.
// Game clients are then started without the micro-client.
TEST_F(AcquisitionTest, AMicroClientOrGameSettingsFailureKeepsTheList) {
  ServePrimaryAndBackup();
  struct Case {
    const char* step;
    std::string log_prefix;
  };
  for (const Case& c : {Case{"mini", DecryptText(texts::kMiniStartFailed)},
                        Case{"settings", DecryptText(texts::kGameSettingsFailed)}}) {
    SCOPED_TRACE(c.step);
    auto run = NewRun();
    auto& [info, host, launcher, view] = *run;
    // The step fails on every call.
    host.failing[c.step] = -1;
    TServerInfoAcquisition acquisition(info, launcher, host, Settings());

    EXPECT_TRUE(acquisition.CheckServerInfo(Config(server_.Url("/list.txt"), server_.Url("/b1.txt"))));

    EXPECT_EQ(host.PrintedTexts(), std::vector<std::string>{DecryptText(texts::kListReady)});
    // The primary is taken, so the backup is never fetched.
    EXPECT_EQ(server_.RequestCount("/b1.txt"), 0u);
    EXPECT_EQ(Shown(*view, info), (std::vector<std::string>{"tree:G/p1", "tree:G/p2", "combo:p1", "combo:p2"}));
    ASSERT_FALSE(launcher.SecurityFilePath.empty());
    EXPECT_EQ(ProtectedFileIn(launcher.SecurityFilePath), "primary.wzl");
    ASSERT_EQ(host.logs.size(), 1u);
    EXPECT_EQ(host.logs[0].rfind(c.log_prefix, 0), 0u) << host.logs[0];
    // The log line carries the thrown message after its fixed prefix.
    EXPECT_NE(host.logs[0].find(std::string(c.step) + " refused"), std::string::npos) << host.logs[0];
    // The model says whether game clients get the micro-client: only when it started.
    EXPECT_EQ(info.EnabledMini(), c.step != std::string("mini"));
    EXPECT_EQ(host.mini.size(), c.step == std::string("mini") ? 0u : 1u);
    ASSERT_TRUE(host.defaults);  // the text's display defaults stand without the player's file
    std::filesystem::remove(launcher.SecurityFilePath);
  }
}

// The built-in list is taken like a downloaded text: when the window's lists refuse it,
// the model and the lists go back and the start-up chain hears of an empty list instead
// of an error; when the player's game settings fail, the list stays and the failure is
// logged.
TEST_F(AcquisitionTest, TheBuiltInListIsTakenWholeOrNotAtAll) {
  // Expected names and groups come from the stored built-in texts, so the checks follow the
  // built-in data.
  const std::string group1 = DecryptText(texts::kBuiltinGroup1), group3 = DecryptText(texts::kBuiltinGroup3);
  const std::string name1 = DecryptText(texts::kBuiltinName1), name2 = DecryptText(texts::kBuiltinName2),
                    name3 = DecryptText(texts::kBuiltinName3);
  struct Case {
    const char* why;
    int combo_failures;        // entries the server combobox refuses (-1: every one)
    const char* failing_step;  // a host step that always fails, or null
    const char* logged;        // what the one log line names
  };
  for (const Case& c : {Case{"the combobox refuses after the tree took the servers", 1, nullptr, "combobox refused"},
                        Case{"the window cannot be reached at all", 0, "fill", "fill refused"},
                        Case{"the game settings fail", 0, "settings", "settings refused"}}) {
    SCOPED_TRACE(c.why);
    auto run = NewRun();
    auto& [info, host, launcher, view] = *run;
    // A resource folder set before the run tells a model that was put back apart from the built-in
    // list.
    info.SetResFolder("Before\\");
    const nlohmann::ordered_json before = ServerInfoToJson(info);
    auto combo = std::make_unique<FailingCombo>();
    combo->failures = c.combo_failures;
    view->combos[0] = std::move(combo);
    if (c.failing_step) host.failing[c.failing_step] = -1;
    TServerInfoAcquisition acquisition(info, launcher, host, Settings());

    bool ready = false;
    EXPECT_NO_THROW(ready = acquisition.CheckServerInfo(Config("local")));

    // Only a failure of the player's settings keeps the built-in list; the other two cases put
    // everything back.
    const bool list_taken = c.failing_step && c.failing_step == std::string_view("settings");
    EXPECT_EQ(ready, list_taken);
    ASSERT_EQ(host.logs.size(), 1u);
    EXPECT_NE(host.logs[0].find(c.logged), std::string::npos) << host.logs[0];
    if (list_taken) {
      EXPECT_TRUE(host.prints.empty());
      EXPECT_EQ(info.ResFolder(), DecryptText(texts::kBuiltinResFolder));
      EXPECT_EQ(Shown(*view, info),
                (std::vector<std::string>{"tree:" + group1 + "/" + name1, "tree:" + group1 + "/" + name2,
                                          "tree:" + group3 + "/" + name3, "combo:" + name1, "combo:" + name2,
                                          "combo:" + name3}));
      EXPECT_EQ(host.logs[0].rfind(DecryptText(texts::kGameSettingsFailed), 0), 0u) << host.logs[0];
    } else {
      EXPECT_EQ(host.PrintedTexts(), std::vector<std::string>{DecryptText(texts::kListEmpty)});
      EXPECT_EQ(host.prints.back().first, mtError);
      EXPECT_EQ(ServerInfoToJson(info), before);
      // Nothing was shown before, so the restored window is empty.
      EXPECT_EQ(Shown(*view, info), std::vector<std::string>{});
      EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "settings"), 0);
    }
    // Still nothing of a downloaded text: no local server, no micro-client, no security file.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "local"), 0);
    EXPECT_TRUE(host.mini.empty());
    EXPECT_TRUE(launcher.SecurityFilePath.empty());
  }
  EXPECT_TRUE(server_.Requests().empty());
}

// One slip in a number does not cost the players their server list: the launcher takes
// the nearest value its property can hold and says so in the log.
TEST_F(AcquisitionTest, ANumberOutOfRangeIsTakenAtItsBoundAndLogged) {
  // 256 is one above what MaxClient can hold, so it is taken as 255 and the list is still applied.
  Acquisition().ApplyServerInfo(Text("<MaxClient>256</MaxClient>" + Servers({"one"})));
  EXPECT_EQ(info_.MaxClient(), 255);
  EXPECT_EQ(info_.ServerList().Count(), 1u);
  ASSERT_EQ(host_.logs.size(), 1u);
  EXPECT_EQ(host_.logs[0].rfind(DecryptText(texts::kValueAdjusted), 0), 0u) << host_.logs[0];
  EXPECT_NE(host_.logs[0].find("MaxClient"), std::string::npos) << host_.logs[0];
  EXPECT_NE(host_.logs[0].find("256"), std::string::npos) << host_.logs[0];
}

TEST_F(AcquisitionTest, TheFastestSiteWinsAndTheLaterOfEqualTimes) {
  // a takes 120 ticks, and b and c 80 each. c wins as the later of the equal times and comes back
  // with a slash added.
  server_.Route("/a/Resource/Ping", Timed(120));
  server_.Route("/b/Resource/Ping", Timed(80));
  server_.Route("/c/Resource/Ping", Timed(80));
  EXPECT_EQ(Acquisition().SelectFastestSite({server_.Url("/a"), server_.Url("/b/"), server_.Url("/c")}),
            server_.Url("/c/"));
  EXPECT_TRUE(host_.logs.empty());
}

TEST_F(AcquisitionTest, DeadSitesAreSkippedAndSilentOnesCountAsReachable) {
  HttpReply silent;
  silent.silent = true;
  // The silent site advances the clock by 30000 and never answers, yet it counts as reachable with
  // that time.
  silent.on_request = [this] { clock_.Advance(30000); };
  server_.Route("/silent/Resource/Ping", silent);
  server_.Route("/missing/Resource/Ping", Timed(500, 404));  // answers "not found": reachable
  // Answers of 500 and 401 count as dead sites, like a refused connection, while 404 counts as
  // reachable.
  server_.Route("/broken/Resource/Ping", Timed(1, 500));
  server_.Route("/locked/Resource/Ping", Timed(1, 401));
  std::string refused = testing::RefusedUrl("/dead");

  // Only the silent site is reachable here. The refused address is logged, and the empty one is
  // skipped without a log line.
  EXPECT_EQ(Acquisition().SelectFastestSite({server_.Url("/silent"), refused, server_.Url("/broken"), ""}),
            server_.Url("/silent/"));
  ASSERT_EQ(host_.logs.size(), 1u);  // only the refused connection is logged
  EXPECT_EQ(host_.logs[0].rfind(DecryptText(texts::kPingFailed), 0), 0u);
  // The silent site at 30000 ticks loses to the 404 site at 500.
  EXPECT_EQ(Acquisition().SelectFastestSite(
                {server_.Url("/silent"), server_.Url("/missing"), server_.Url("/locked"), server_.Url("/broken")}),
            server_.Url("/missing/"));
  // With no reachable site, and with an empty list, the result is "".
  EXPECT_EQ(Acquisition().SelectFastestSite({refused, server_.Url("/broken"), server_.Url("/locked")}), "");
  EXPECT_EQ(Acquisition().SelectFastestSite({}), "");
}

TEST_F(AcquisitionTest, LinesThatDifferOnlyByTheFinalSlashPingTheSameAddress) {
  server_.Route("/s/Resource/Ping", Timed(10));
  // "/s" and "/s/" both ping "/s/Resource/Ping", so the route counts two requests.
  Acquisition().SelectFastestSite({server_.Url("/s"), server_.Url("/s/")});
  EXPECT_EQ(server_.RequestCount("/s/Resource/Ping"), 2u);
  auto request = server_.Requests().at(0);
  EXPECT_EQ(request.headers.count("cache-control"), 0u);  // pings may be answered from caches
  EXPECT_EQ(request.headers["user-agent"], "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0");
}

TEST_F(AcquisitionTest, ItemDescListComesFromTheSchemeAndHostOfTheBaseAddress) {
  server_.Route("/RED_Def/ItemDescList.txt", Reply("desc"));
  std::string root = server_.Url("");
  struct Case {
    std::string base;
    bool fetched;
  };
  // A path with a query still fetches from the server's root under RED_Def. A bare root fetches
  // too. An address without a scheme, and "local", fetch nothing.
  for (const Case& c : {Case{root + "/lists/main/server.txt?x=1", true}, Case{root, true},
                        Case{root.substr(7) + "/server.txt", false}, Case{"local", false}}) {
    // Removed before each case so the existence check reflects that case alone.
    std::filesystem::remove(launcher() / "data" / "ItemDescList.txt");
    std::size_t before = server_.RequestCount("/RED_Def/ItemDescList.txt");
    Acquisition().DownloadItemDescList(c.base, "ItemDescList.txt");
    EXPECT_EQ(server_.RequestCount("/RED_Def/ItemDescList.txt") - before, c.fetched ? 1u : 0u) << c.base;
    EXPECT_EQ(std::filesystem::exists(launcher() / "data" / "ItemDescList.txt"), c.fetched) << c.base;
  }
  // The body is saved unchanged; failures leave no file.
  Acquisition().DownloadItemDescList(root + "/x", "ItemDescList.txt");
  EXPECT_EQ(testing::ReadFile(launcher() / "data" / "ItemDescList.txt"), "desc");
  std::filesystem::remove(launcher() / "data" / "ItemDescList.txt");
  // Other.txt has no route, so the server answers 404 and no file is written.
  Acquisition().DownloadItemDescList(root + "/x", "Other.txt");  // 404
  EXPECT_FALSE(std::filesystem::exists(launcher() / "data" / "Other.txt"));
  std::filesystem::remove_all(launcher() / "data");
  // With the data folder gone, the download neither writes the file nor recreates the folder.
  Acquisition().DownloadItemDescList(root + "/x", "ItemDescList.txt");  // no data folder: no file
  EXPECT_FALSE(std::filesystem::exists(launcher() / "data"));
}

// The shield library built for the tests, copied beside the launcher.
class ShieldTest : public AcquisitionTest {
 protected:
  std::filesystem::path InstallShield(const char* built = BREVLIN_FAKE_SHIELD) {
    // Copies the built test library to the path the acquisition loads the shield from, replacing
    // any earlier copy.
    std::filesystem::path target = Acquisition().Shield().ShieldDllPath();
    std::filesystem::copy_file(built, target, std::filesystem::copy_options::overwrite_existing);
    return target;
  }
  // What the installed library's clinkStart received (it stays loaded for the process).
  static std::pair<int, std::u16string> Received(const std::filesystem::path& library) {
    // Reads the counters through the library's exported accessors.
    auto lib = platform::SharedLibrary::Load(library);
    auto calls = reinterpret_cast<int (*)()>(lib.Symbol("FakeShieldCalls"));
    auto info = reinterpret_cast<const char16_t* (*)()>(lib.Symbol("FakeShieldInfo"));
    return {calls(), info()};
  }
  TEmbeddedConfig ShieldConfig(std::string info1, std::string info2) {
    // The built-in list means the only network requests are for shield information.
    TEmbeddedConfig c = Config("local");
    c.UseShield = true;
    c.ShieldInfoURL = std::move(info1);
    c.ShieldInfoURL1 = std::move(info2);
    return c;
  }
};

TEST_F(ShieldTest, TheBackupShieldInformationReachesClinkStart) {
  std::filesystem::path library = InstallShield();
  // shield1 has no route and fails, so shield2's body is used. It is converted from code page 936
  // before clinkStart, as the expected UTF-16 text shows.
  server_.Route("/shield2", Reply("\xb6\xdc key=1"));  // code page 936 text
  EXPECT_TRUE(Acquisition().CheckServerInfo(ShieldConfig(server_.Url("/shield1"), server_.Url("/shield2"))));
  EXPECT_EQ(host_.PrintedTexts(), std::vector<std::string>{kShieldPrimaryFailed});
  EXPECT_TRUE(Acquisition().Shield().Loaded());
  auto [calls, info] = Received(library);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(info, u"盾 key=1");
  // The second request is the one to shield2, after the failed shield1.
  auto request = server_.Requests().at(1);
  EXPECT_EQ(request.headers["cache-control"], "no-cache");
}

TEST_F(ShieldTest, NoShieldInformationMeansNoCall) {
  std::filesystem::path library = InstallShield();
  // Neither address has a route: two prints, two log lines, and clinkStart is never reached.
  EXPECT_TRUE(Acquisition().CheckServerInfo(ShieldConfig(server_.Url("/none1"), server_.Url("/none2"))));
  EXPECT_EQ(host_.PrintedTexts(), (std::vector<std::string>{kShieldPrimaryFailed, kShieldAllFailed}));
  EXPECT_FALSE(Acquisition().Shield().Loaded());
  EXPECT_EQ(host_.logs.size(), 2u);
}

TEST_F(ShieldTest, WithoutAddressesTheLibraryIsWrittenButNeverCalled) {
  // With no addresses, the host's resource is written to the library path as is, with no request
  // and no message.
  host_.shield_resource = Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'};
  EXPECT_TRUE(Acquisition().CheckServerInfo(ShieldConfig("", "")));
  std::filesystem::path library = Acquisition().Shield().ShieldDllPath();
  EXPECT_EQ(testing::ReadFile(library), "not an ELF");
  EXPECT_TRUE(host_.prints.empty());
  EXPECT_TRUE(server_.Requests().empty());
  // Information but an unloadable library or one without clinkStart: skipped silently.
  Acquisition().Shield().SetShieldInfo("x");
  // Information is set, but the written bytes cannot be loaded, so nothing is loaded. The library
  // without clinkStart does load, yet is skipped with no log line.
  Acquisition().StartShield();
  EXPECT_FALSE(Acquisition().Shield().Loaded());
  InstallShield(BREVLIN_NO_ENTRY_SHIELD);
  Acquisition().StartShield();
  EXPECT_TRUE(Acquisition().Shield().Loaded());
  EXPECT_TRUE(host_.logs.empty());
}

TEST_F(ShieldTest, AnAbsentLibraryIsSkippedSilently) {
  server_.Route("/shield1", Reply("info"));
  // No library is installed and the host has no resource, so nothing is written or loaded, though
  // the information is still kept.
  EXPECT_TRUE(Acquisition().CheckServerInfo(ShieldConfig(server_.Url("/shield1"), "")));
  EXPECT_FALSE(Acquisition().Shield().Loaded());
  EXPECT_FALSE(std::filesystem::exists(Acquisition().Shield().ShieldDllPath()));
  EXPECT_TRUE(host_.prints.empty());
  EXPECT_EQ(Acquisition().Shield().ShieldInfo(), "info");
}

TEST(ServerInfoAcquisitionHelpers, ResourceFolderStaysInsideTheGameFolder) {
  std::filesystem::path home = "/games/zenth";
  // Backslashes become path separators and a trailing one is kept. "." steps are dropped and ".."
  // removes the step before it, so "a\.\b\..\c" becomes a/c.
  EXPECT_EQ(ResourceFolderPath(home, "Resource\\"), home / "Resource/");
  EXPECT_EQ(ResourceFolderPath(home, "a\\.\\b\\..\\c"), home / "a/c");
  // Each of these climbs above the game folder or names an absolute or network path, so each
  // throws.
  for (const char* bad : {"..\\x", "a\\..\\..\\x", "/etc", "\\\\server\\share"}) {
    EXPECT_THROW(ResourceFolderPath(home, bad), std::runtime_error) << bad;
  }
  // CRLF, LF and CR all end a line. A final terminator adds no empty line, but an empty line
  // between two others is kept.
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  // A four-byte UTF-8 sequence becomes a surrogate pair, and a byte that cannot start a sequence
  // becomes U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a盾\xf0\x9f\x98\x80\xff"), u"a盾\U0001F600\uFFFD");
}

}  // namespace
}  // namespace brevlin
