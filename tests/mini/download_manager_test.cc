// The micro-client service end to end inside one process: simulated game clients on
// real loopback sockets, a real HTTP site, the manager, its workers and the merge thread.
// The service's clock stands still until a test moves it, so the 10-, 20- and 30-second
// rules take no time.
#include "mini/download_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <random>

#include <asio/io_context.hpp>

#include "base/zlib_codec.h"
#include "client_probe.h"
#include "imagelib/library_file.h"
#include "mini/mini_ver_download.h"
#include "mini/site_format.h"
#include "mini_fixture.h"
#include "support/http_test_server.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using namespace std::chrono_literals;

// Big.wzl: 30 images in parts 0-9, 10-19, 20-29. Obj.data: 20 images in 0-9, 10-19.
const std::vector<std::pair<std::string, std::pair<int, int>>> kParts = {
    {"/Data/Big/Big.wzl0", {0, 9}},  {"/Data/Big/Big.wzl1", {10, 19}},  {"/Data/Big/Big.wzl2", {20, 29}},
    {"/Data/Obj/Obj.data0", {0, 9}}, {"/Data/Obj/Obj.data1", {10, 19}},
};

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A file as the site holds it: 36 bytes that are skipped, then the zlib stream.
std::string SiteFile(std::string_view content) {
  std::string out(kSiteFilePrefixSize, 'p');
  const auto packed = ZlibCompress(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  return out + AsText(packed);
}

class MiniServiceTest : public ::testing::Test {
 protected:
  explicit MiniServiceTest(std::uint32_t clockStart = 1000) : clock_(clockStart) {
    for (const auto& [target, range] : kParts) RoutePart(target, range.first, range.second);
    site_.Route("/Wav/Hit.ogg.z", {.body = SiteFile("ogg sound")});
    site_.Route("/Map/0.map.z", {.body = SiteFile("map data")});
  }

  ~MiniServiceTest() override {
    OpenMergeGate();
    manager_.reset();
    if (HasFailure()) {
      for (const auto& t : traces_) std::cerr << "  trace: " << t << "\n";
    }
  }

  void RoutePart(const std::string& target, int first, int last, HttpReply reply = {}) {
    reply.body = AsText(PartFile(PartBlocks(first, last)));
    site_.Route(target, std::move(reply));
  }

  // The service in the test's folder, on the test's clock and timing, the traces kept.
  TMiniServiceOptions Options() {
    TMiniServiceOptions options;
    options.HomeFolder = home_.path();
    options.Clock = &clock_;
    options.Timing = timing_;
    options.Fetchers = MakeHttpResourceFetcher;
    options.Trace = [this](std::string_view text, int) {
      {
        std::lock_guard lock(traceLock_);
        traces_.emplace_back(text);
      }
      if (text == mergeGateTrace_) HoldAtTheMergeGate();
    };
    options.Address = "127.0.0.128";
    options.Port = 0;
    options.PartMemoryBudget = budget_;
    options.Limits = limits_;
    return options;
  }

  void Start(int normal = 3, int urgent = 1) {
    manager_ = std::make_unique<TDownLoaderManager>(io_, Options());
    manager_->SetResURL(site_.Url("/"));
    manager_->SetPassWord("pw");
    TMemoryStream package(Package({WzlLibrary("Data/Big.wzl", 30, {9, 19, 29}),
                                   DataLibrary("Data/Obj.data", 20, {9, 19}), WzlLibrary("../Evil.wzl", 10, {9})},
                                  {{"Wav/Hit.ogg", "md5"}, {"Map/0.map", "md5"}}, "pw"));
    manager_->LoadResVerPackFromStream(package);
    ASSERT_TRUE(manager_->IsResVerFileRead());
    manager_->StartWork(normal, urgent);
    ASSERT_TRUE(manager_->StartSocekt());
  }

  std::unique_ptr<TClientProbe> Connect() {
    const int before = manager_->ClientCount();
    auto probe = ConnectProbe(io_, manager_->Port());
    EXPECT_TRUE(RunUntil(io_, [&] { return manager_->ClientCount() > before; }));
    return probe;
  }

  std::size_t TraceCount(const std::string& text) {
    std::lock_guard lock(traceLock_);
    return static_cast<std::size_t>(std::count(traces_.begin(), traces_.end(), text));
  }
  bool Traced(const std::string& text) { return TraceCount(text) > 0; }
  // Turns the loop (so notices reach the clients) until the trace appears.
  bool WaitTrace(const std::string& text, std::size_t times = 1) {
    return RunUntil(io_, [&] { return TraceCount(text) >= times; });
  }
  bool WaitNotice(const TClientProbe& c, std::int32_t ident, const std::string& name, std::size_t times = 1) {
    return RunUntil(io_, [&] { return c.Count(ident, name) >= times; });
  }
  bool WaitRequests(const std::string& target, std::size_t n) {
    return RunUntil(io_, [&] { return site_.RequestCount(target) >= n; });
  }

  std::int32_t Entry(const std::string& library, std::int32_t index) {
    TLibraryFile file(home_ / library, KeySet::Builtin().image_record);
    return file.Entry(index);
  }

  // A merge whose start is traced as Text waits at the gate until the test opens it, so
  // that downloads pile up behind it.
  void CloseMergeGateAt(std::string Text) { mergeGateTrace_ = std::move(Text); }
  bool MergeHeldAtTheGate() {
    std::lock_guard lock(gateLock_);
    return gateHeld_;
  }
  void OpenMergeGate() {
    {
      std::lock_guard lock(gateLock_);
      gateOpen_ = true;
    }
    gateCond_.notify_all();
  }
  void HoldAtTheMergeGate() {
    std::unique_lock lock(gateLock_);
    gateHeld_ = true;
    gateCond_.wait(lock, [this] { return gateOpen_; });
  }

  HttpTestServer site_;
  TempDir home_;
  ManualClock clock_;
  TMiniTiming timing_;
  asio::io_context io_;
  std::mutex traceLock_;
  std::vector<std::string> traces_;
  std::size_t budget_ = TMiniServiceOptions{}.PartMemoryBudget;
  std::string mergeGateTrace_;
  std::mutex gateLock_;
  std::condition_variable gateCond_;
  bool gateHeld_ = false;
  bool gateOpen_ = false;
  TDownloadLimits limits_;
  std::unique_ptr<TDownLoaderManager> manager_;
};

// The timing rules hold wherever the 32-bit tick count stands: the clock starts either
// early or just before it wraps, so every wait below runs across the wrap.
class MiniTimingTest : public MiniServiceTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  MiniTimingTest() : MiniServiceTest(GetParam()) {}
};

std::string ClockStartName(const ::testing::TestParamInfo<std::uint32_t>& info) {
  return info.param < 0x80000000u ? "Early" : "JustBeforeTheWrap";
}
constexpr std::uint32_t kJustBeforeTheWrap = 0xFFFFFFFFu - 255;

INSTANTIATE_TEST_SUITE_P(ClockStart, MiniTimingTest, ::testing::Values(1000u, kJustBeforeTheWrap), ClockStartName);

TEST_F(MiniServiceTest, TwoClientsAskingForOnePartCauseOneDownload) {
  RoutePart("/Data/Big/Big.wzl0", 0, 9, {.delay = 200ms});  // still downloading when the second asks
  Start();
  auto a = Connect();
  auto b = Connect();
  a->Ask("Data/Big.wzl", 5);
  ASSERT_TRUE(WaitRequests("/Data/Big/Big.wzl0", 1));
  b->Ask("Data/Big.wzl", 3);
  ASSERT_TRUE(WaitTrace("文件下载中请求放弃 : Data/Big.wzl , Part 0 "));
  ASSERT_TRUE(WaitNotice(*a, 10006, "Data/Big.wzl"));
  ASSERT_TRUE(WaitNotice(*b, 10006, "Data/Big.wzl"));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl0"), 1u);
  EXPECT_EQ(manager_->DownLoadDoneList(), std::vector<std::string>{"Data/Big.wzl0"});
  EXPECT_GT(Entry("Data/Big.wzl", 8), 0);
  EXPECT_EQ(Entry("Data/Big.wzl", 10), -1);

  // A part merged already is announced again at once, without a download.
  b->Ask("Data/Big.wzl", 0);
  ASSERT_TRUE(WaitNotice(*b, 10006, "Data/Big.wzl", 2));
  EXPECT_TRUE(Traced("文件已整合,通知刷新并放弃请求 : Data/Big.wzl , Part 0 "));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl0"), 1u);
}

TEST_P(MiniTimingTest, APartRequestedMoreThanTwentySecondsAgoIsFetchedAgain) {
  RoutePart("/Data/Big/Big.wzl1", 10, 19, {.silent = true, .silent_for = 60s});  // never answers
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 12);
  ASSERT_TRUE(WaitRequests("/Data/Big/Big.wzl1", 1));
  clock_.Advance(20000);
  c->Ask("Data/Big.wzl", 13);
  ASSERT_TRUE(WaitTrace("文件下载中请求放弃 : Data/Big.wzl , Part 1 "));
  clock_.Advance(1);
  c->Ask("Data/Big.wzl", 14);
  ASSERT_TRUE(WaitRequests("/Data/Big/Big.wzl1", 2));
  // Both transfers are still in flight when the service shuts down (the fixture).
}

TEST_P(MiniTimingTest, SoundsAndFilesAreSavedAndNotAskedForAgainWithinThirtySeconds) {
  Start();
  auto c = Connect();
  c->AskFile(rqSound, "Wav/Hit.mp3");  // the site has the .ogg
  ASSERT_TRUE(WaitNotice(*c, 10005, "Wav/Hit.ogg"));
  EXPECT_EQ(ReadFile(home_ / "Wav/Hit.ogg"), "ogg sound");  // its folder did not exist
  c->AskFile(rqSound, "wav/hit.WAV");
  ASSERT_TRUE(WaitTrace("文件正在下载中放弃本次下载 :wav/hit.ogg"));
  c->AskFile(rqFile, "Map/0.map");
  ASSERT_TRUE(WaitNotice(*c, 10005, "Map/0.map"));
  EXPECT_EQ(ReadFile(home_ / "Map/0.map"), "map data");
  c->AskFile(rqFile, "Map/Unknown.map");  // not in the package: dropped silently
  EXPECT_EQ(site_.RequestCount("/Wav/Hit.ogg.z"), 1u);

  // Thirty seconds later the sweep has forgotten the name. (The sweep ends the pass that
  // handles the unknown library, so the next request sees it done.)
  clock_.Advance(30001);
  c->Ask("Data/None.wzl", 0);
  ASSERT_TRUE(WaitTrace("没有找到对应的微端版本信息放弃下载 :Data/None.wzl"));
  c->AskFile(rqSound, "Wav/Hit.wav");
  ASSERT_TRUE(WaitNotice(*c, 10005, "Wav/Hit.ogg", 2));
  EXPECT_EQ(site_.RequestCount("/Wav/Hit.ogg.z"), 2u);
  EXPECT_TRUE(Traced("文件已存在:Wav/Hit.ogg ,可能发生了重复下载!"));
  EXPECT_EQ(site_.RequestCount("/Map/Unknown.map.z"), 0u);
}

TEST_F(MiniServiceTest, UrgentRequestsTakeTheUrgentWorkersAndThenAnyIdleOne) {
  RoutePart("/Data/Big/Big.wzl0", 0, 9, {.delay = 400ms});
  RoutePart("/Data/Big/Big.wzl2", 20, 29, {.delay = 400ms});
  Start(/*normal=*/1, /*urgent=*/1);
  auto c = Connect();
  c->Ask("Data/Big.wzl", 0);  // keeps the only normal worker busy
  ASSERT_TRUE(WaitRequests("/Data/Big/Big.wzl0", 1));
  c->Ask("Data/Big.wzl", 15);        // normal: waits for the normal worker
  c->Ask("Data/Obj.data", 3, true);  // urgent: the urgent worker takes it
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data"));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl1"), 0u);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl"));
  c->Client->ReportReload("Data/Big.wzl");  // lets the second part of the library in
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl", 2));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl1"), 1u);

  // With the urgent worker busy, an urgent request takes an idle normal worker.
  c->Client->ReportReload("Data/Big.wzl");
  c->Client->ReportReload("Data/Obj.data");
  c->Ask("Data/Big.wzl", 25, true);  // slow, on the urgent worker
  ASSERT_TRUE(WaitRequests("/Data/Big/Big.wzl2", 1));
  c->Ask("Data/Obj.data", 15, true);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data", 2));
  EXPECT_EQ(c->Count(10006, "Data/Big.wzl"), 2u);  // the slow one is not done yet
}

TEST_P(MiniTimingTest, AFailedDownloadComesBackLaterWithItsFailCountRaised) {
  site_.Route("/Data/Big/Big.wzl2", {.status = 404});
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 25);
  ASSERT_TRUE(WaitTrace("【下载失败】: Data/Big.wzl2 , 重试次数: 1"));
  clock_.Advance(500);
  ASSERT_TRUE(WaitTrace("【下载失败】: Data/Big.wzl2 , 重试次数: 2"));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl2"), 2u);
  // The site is fixed; the next retry, a second later, succeeds.
  RoutePart("/Data/Big/Big.wzl2", 20, 29);
  clock_.Advance(1000);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl"));
  EXPECT_EQ(site_.RequestCount("/Data/Big/Big.wzl2"), 3u);
  EXPECT_GT(Entry("Data/Big.wzl", 20), 0);
}

TEST_P(MiniTimingTest, AfterTooManyFailuresTheDownloadIsDroppedAndMayBeAskedForAgain) {
  timing_.MaxFailCount = 2;
  // A cut body (the length promised, fewer bytes sent) fails the transfer like a 404.
  RoutePart("/Data/Obj/Obj.data1", 10, 19, {.truncate_after = 20});
  Start();
  auto c = Connect();
  c->Ask("Data/Obj.data", 12);
  ASSERT_TRUE(WaitTrace("【下载失败】: Data/Obj.data1 , 重试次数: 1"));
  clock_.Advance(500);
  ASSERT_TRUE(WaitTrace("【下载失败】: Data/Obj.data1 , 重试次数: 2"));
  clock_.Advance(1);
  ASSERT_TRUE(WaitTrace("【下载放弃】: Data/Obj.data1 , 失败次数: 2"));
  // The part is free again: a new request starts a new download.
  RoutePart("/Data/Obj/Obj.data1", 10, 19);
  c->Ask("Data/Obj.data", 12);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data"));
  EXPECT_EQ(site_.RequestCount("/Data/Obj/Obj.data1"), 3u);
}

TEST_F(MiniServiceTest, APartThatEndsInsideAnImageLeavesTheLibraryAlone) {
  auto cut = PartFile(PartBlocks(0, 9));
  cut.resize(cut.size() - 5);
  site_.Route("/Data/Big/Big.wzl0", {.body = AsText(cut)});
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 1);
  ASSERT_TRUE(RunUntil(io_, [&] {
    std::lock_guard lock(traceLock_);
    return std::any_of(traces_.begin(), traces_.end(),
                       [](const std::string& t) { return t.starts_with("ProcessWaitMergeList Error ."); });
  }));
  EXPECT_EQ(c->Count(10006, "Data/Big.wzl"), 0u);
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data/Big.wzl"));
}

// Parts pile up while the merge thread is busy; the later one fails its check. The good
// one is merged all the same, with no further event to wake the merge thread.
TEST_F(MiniServiceTest, AFailingPartDoesNotStrandAGoodOneDownloadedBesideIt) {
  site_.Route("/Data/Obj/Obj.data1", {.body = AsText(PartFile(PartBlocks(10, 19), 0x12345678))});
  CloseMergeGateAt("开始合并文件 : Data/Big.wzl ,Part : 0 ");
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 0);
  ASSERT_TRUE(RunUntil(io_, [&] { return MergeHeldAtTheGate(); }));
  c->Ask("Data/Obj.data", 5);
  ASSERT_TRUE(WaitTrace("加入等待合并列表:Data/Obj.data0"));
  c->Ask("Data/Obj.data", 15);
  ASSERT_TRUE(WaitTrace("加入等待合并列表:Data/Obj.data1"));
  OpenMergeGate();
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl"));
  ASSERT_TRUE(WaitTrace("ProcessWaitMergeList Error .校验失败 Part !"));
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data"));
  EXPECT_GT(Entry("Data/Obj.data", 8), 0);
  EXPECT_EQ(Entry("Data/Obj.data", 10), -1);
}

// DownLoadMiniClientVerFile: the package fetched from the site, loaded and kept on disk.
class MiniVerDownloadTest : public MiniServiceTest {
 protected:
  void SetUp() override { manager_ = std::make_unique<TDownLoaderManager>(io_, Options()); }

  // Runs the fetch to its end; Loaded and Error as Done reported them.
  void Fetch(const std::string& password) {
    TMiniVerDownload download(*manager_, MakeHttpResourceFetcher());
    download.DownLoadMiniClientVerFile(site_.Url("/"), Local(), password,
                                       [this](bool loaded, const std::string& error) {
                                         Loaded = loaded;
                                         Error = error;
                                       });
    download.Wait();
  }

  std::filesystem::path Local() const { return home_ / "Resource/MiniVer.dat"; }

  bool Loaded = false;
  std::string Error;
};

TEST_F(MiniVerDownloadTest, ThePackageIsLoadedAndSaved) {
  const auto bytes = Package({WzlLibrary("Data/Big.wzl", 30, {9, 19, 29})}, {}, "pw");
  site_.Route("/MiniVer.dat", {.body = AsText(bytes)});
  Fetch("pw");
  EXPECT_TRUE(Loaded) << Error;
  EXPECT_TRUE(manager_->IsResVerFileRead());
  EXPECT_EQ(manager_->PassWord(), "pw");
  EXPECT_EQ(ReadFile(Local()), AsText(bytes));
  const auto requests = site_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.at("user-agent"), kMiniUserAgent);
  EXPECT_TRUE(Traced("开始请求微端版本描述文件,URL:" + site_.Url("/MiniVer.dat")));
}

TEST_F(MiniVerDownloadTest, AWrongPasswordLeavesThePackageUnread) {
  site_.Route("/MiniVer.dat", {.body = AsText(Package({WzlLibrary("Data/Big.wzl", 30, {9, 19, 29})}, {}, "pw"))});
  Fetch("other");
  EXPECT_FALSE(Loaded);
  EXPECT_EQ(Error, "");
  EXPECT_FALSE(manager_->IsResVerFileRead());
  EXPECT_TRUE(Traced("无法解压微端描述文件。可能是密码错误？"));
  EXPECT_TRUE(std::filesystem::exists(Local()));  // saved all the same
}

TEST_F(MiniVerDownloadTest, AFailedFetchRemovesTheOldFileAndWritesNone) {
  home_.Write("Resource/MiniVer.dat", "an old package");
  Fetch("pw");  // the site has none: 404
  EXPECT_FALSE(Loaded);
  EXPECT_NE(Error.find("404"), std::string::npos) << Error;
  EXPECT_FALSE(std::filesystem::exists(Local()));
  site_.Route("/MiniVer.dat", {.body = "not zlib"});
  Fetch("pw");
  EXPECT_FALSE(Loaded);
  EXPECT_FALSE(Error.empty());
  EXPECT_FALSE(std::filesystem::exists(Local()));
}

// Parts that wait for a locked library are parked in part files at once here.
class LockTest : public MiniServiceTest {
 protected:
  explicit LockTest(std::uint32_t clockStart = 1000) : MiniServiceTest(clockStart) { budget_ = 0; }

  // Asks for two parts of one library: the first merged locks it, the second is parked.
  void MergeOneParkOne(TClientProbe& c) {
    c.Ask("Data/Big.wzl", 0);
    c.Ask("Data/Big.wzl", 15);
    ASSERT_TRUE(WaitNotice(c, 10006, "Data/Big.wzl"));
    ASSERT_TRUE(RunUntil(io_, [&] { return Parked() != nullptr; }));
  }
  const char* Parked() {
    for (const char* name : {"Data/Big.wzl0", "Data/Big.wzl1"}) {
      if (std::filesystem::exists(home_ / name)) return name;
    }
    return nullptr;
  }
};

class LockTimingTest : public LockTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  LockTimingTest() : LockTest(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(ClockStart, LockTimingTest, ::testing::Values(1000u, kJustBeforeTheWrap), ClockStartName);

TEST_F(LockTest, ALibraryStaysLockedUntilEveryClientHasReloadedIt) {
  Start();
  auto a = Connect();
  auto b = Connect();
  MergeOneParkOne(*a);
  const std::string parked = Parked();
  a->Client->ReportReload("Data/Big.wzl");
  ASSERT_TRUE(WaitTrace("客户端: 1 更新文件成功 : Data/Big.wzl ,ServerFlag : 3"));
  EXPECT_TRUE(std::filesystem::exists(home_ / parked));
  EXPECT_FALSE(Traced("文件:Data/Big.wzl 所有客户端刷新完毕 进行解锁。"));
  b->Client->ReportReload("data\\BIG.wzl");  // letter case and separators do not matter
  ASSERT_TRUE(WaitTrace("文件:Data/Big.wzl 所有客户端刷新完毕 进行解锁。"));
  ASSERT_TRUE(WaitNotice(*b, 10006, "Data/Big.wzl", 2));
  EXPECT_TRUE(WaitTrace("删除临时文件:" + PathToUtf8(home_ / parked)));
  EXPECT_TRUE(RunUntil(io_, [&] { return Parked() == nullptr; }));
  EXPECT_GT(Entry("Data/Big.wzl", 0), 0);
  EXPECT_GT(Entry("Data/Big.wzl", 18), 0);
}

TEST_P(LockTimingTest, WithoutReportsTheLockEndsAfterTenSeconds) {
  Start();
  auto c = Connect();
  MergeOneParkOne(*c);
  const std::string parked = Parked();
  const int merged = parked == "Data/Big.wzl0" ? 15 : 5;
  clock_.Advance(10000);
  // Asking for the merged part makes the manager run a pass: at exactly 10 s the
  // library is still locked.
  c->Ask("Data/Big.wzl", merged);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl", 2));
  EXPECT_TRUE(std::filesystem::exists(home_ / parked));
  EXPECT_FALSE(Traced("文件:Data/Big.wzl 客户端刷新超时强制进行解锁。"));
  clock_.Advance(1);
  ASSERT_TRUE(WaitTrace("文件:Data/Big.wzl 客户端刷新超时强制进行解锁。"));
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl", 3));
  EXPECT_TRUE(RunUntil(io_, [&] { return Parked() == nullptr; }));
}

TEST_F(LockTest, AClientThatVanishesNoLongerHoldsTheLock) {
  Start();
  auto a = Connect();
  auto b = Connect();
  MergeOneParkOne(*a);
  a->Client->ReportReload("Data/Big.wzl");
  ASSERT_TRUE(WaitTrace("客户端: 1 更新文件成功 : Data/Big.wzl ,ServerFlag : 3"));
  b.reset();
  ASSERT_TRUE(WaitTrace("文件:Data/Big.wzl 所有客户端刷新完毕 进行解锁。"));
  ASSERT_TRUE(WaitNotice(*a, 10006, "Data/Big.wzl", 2));
}

TEST_F(LockTest, ThirtyFourClientsAllHearTheNoticeAndReleaseTheLock) {
  Start();
  std::vector<std::unique_ptr<TClientProbe>> clients;
  for (int i = 0; i < 34; ++i) clients.push_back(Connect());
  EXPECT_EQ(manager_->ClientFlag(), 0xFFFFFFFFu);
  clients[33]->Ask("Data/Obj.data", 0);
  for (const auto& c : clients) ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data"));
  // Clients beyond the 32nd have the number 0: the lock waits for the numbered ones.
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (i != 5) clients[i]->Client->ReportReload("Data/Obj.data");
  }
  ASSERT_TRUE(WaitTrace("客户端: 0 更新文件成功 : Data/Obj.data ,ServerFlag : -1", 2));
  EXPECT_FALSE(Traced("文件:Data/Obj.data 所有客户端刷新完毕 进行解锁。"));
  clients[5]->Client->ReportReload("Data/Obj.data");
  ASSERT_TRUE(WaitTrace("文件:Data/Obj.data 所有客户端刷新完毕 进行解锁。"));
}

TEST_F(MiniServiceTest, WithinTheMemoryBudgetAWaitingPartIsNotParked) {
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 0);
  c->Ask("Data/Big.wzl", 15);
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl"));
  ASSERT_TRUE(WaitTrace("下载完毕:Data/Big.wzl0"));
  ASSERT_TRUE(WaitTrace("下载完毕:Data/Big.wzl1"));
  c->Client->ReportReload("Data/Big.wzl");
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Big.wzl", 2));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data/Big.wzl0"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data/Big.wzl1"));
  EXPECT_EQ(TraceCount("删除临时文件:" + PathToUtf8(home_ / "Data/Big.wzl0")) +
                TraceCount("删除临时文件:" + PathToUtf8(home_ / "Data/Big.wzl1")),
            0u);
  EXPECT_GT(Entry("Data/Big.wzl", 18), 0);
}

TEST_F(MiniServiceTest, RequestsThatCannotBeServedAreDropped) {
  Start();
  auto c = Connect();
  c->Ask("../Evil.wzl", 1);  // in the package, but outside the game folder
  c->Ask("C:/Data/Big.wzl", 1);
  c->AskFile(rqFile, "/etc/passwd");
  c->Ask("Data/Big.data", 1);  // a WZL library asked for as DATA
  // Outside its 30 images.
  for (const std::int32_t index : {5000, 30, -1}) c->Ask("Data/Big.wzl", index);
  c->Ask("Data/None.wzl", 1);  // not in the package
  ASSERT_TRUE(WaitTrace("没有找到对应的微端版本信息放弃下载 :Data/None.wzl"));
  EXPECT_TRUE(Traced("请求的文件名不是安全的相对路径,放弃下载 :../Evil.wzl"));
  EXPECT_TRUE(Traced("请求的文件名不是安全的相对路径,放弃下载 :C:/Data/Big.wzl"));
  EXPECT_TRUE(Traced("请求的文件名不是安全的相对路径,放弃下载 :/etc/passwd"));
  EXPECT_TRUE(Traced("请求文件格式不匹配放弃下载 :Data/Big.data"));
  for (const char* index : {"5000", "30", "-1"}) {
    EXPECT_TRUE(Traced(std::string("无法获取图片文件分割部分 : Data/Big.wzl , 序号: ") + index)) << index;
  }
  EXPECT_TRUE(site_.Requests().empty());
}

// A reply longer than its download may bring fails like a broken transfer, as soon as
// its announced length gives it away (these bodies would take minutes to arrive); a
// reply of exactly the limit is taken.
TEST_F(MiniServiceTest, RepliesBeyondTheirLimitFailAtOnceAndLeaveNothing) {
  limits_ = {.ImageBlock = 100, .Part = 100000, .File = 1000};
  const HttpReply slow{.chunk_size = 64, .chunk_pause = 60s};
  const auto blocks = [](std::size_t size) {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < 10; ++i) out.push_back(Block(i, size));
    return out;
  };
  // Ten images of at most 100 bytes: a part file of at most 4 + 10 * (4 + 100) = 1044 bytes.
  HttpReply tooLong = slow;
  tooLong.body = AsText(PartFile(blocks(101)));
  site_.Route("/Data/Big/Big.wzl0", tooLong);
  site_.Route("/Data/Obj/Obj.data0", {.body = AsText(PartFile(blocks(100)))});
  std::minstd_rand random(11);
  std::string noise(1000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
  HttpReply bigFile = slow;
  bigFile.body = SiteFile(noise);  // 36 + more than 1000 bytes: zlib cannot shrink noise
  site_.Route("/Map/0.map.z", bigFile);
  site_.Route("/Wav/Hit.ogg.z", {.body = SiteFile(std::string(1001, 's'))});  // small, but inflates too far
  Start();
  auto c = Connect();
  c->Ask("Data/Big.wzl", 1);
  c->AskFile(rqFile, "Map/0.map");
  c->AskFile(rqSound, "Wav/Hit.wav");
  c->Ask("Data/Obj.data", 1);
  EXPECT_TRUE(WaitTrace("【下载失败】: Data/Big.wzl0 , 重试次数: 1"));
  EXPECT_TRUE(WaitTrace("【下载失败】: Map/0.map.z , 重试次数: 1"));
  EXPECT_TRUE(WaitTrace("[Exception]:TDownLoader.ProcessDownLoad(PRequest: PTMiniResRequest)"));
  ASSERT_TRUE(WaitNotice(*c, 10006, "Data/Obj.data"));
  EXPECT_GT(Entry("Data/Obj.data", 9), 0);
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data/Big.wzl"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Map/0.map"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Wav/Hit.ogg"));
  EXPECT_EQ(c->Count(10005, "Map/0.map") + c->Count(10005, "Wav/Hit.ogg"), 0u);
  EXPECT_EQ(c->Count(10006, "Data/Big.wzl"), 0u);
}

TEST_F(MiniServiceTest, ShutdownWithEveryWorkerBusyEndsPromptly) {
  for (const auto& [target, range] : kParts) {
    RoutePart(target, range.first, range.second, {.silent = true, .silent_for = 60s});
  }
  site_.Route("/Wav/Hit.ogg.z", {.silent = true, .silent_for = 60s});
  Start(2, 1);
  auto c = Connect();
  for (int i = 0; i < 30; i += 10) c->Ask("Data/Big.wzl", i);
  c->Ask("Data/Obj.data", 0, true);
  c->AskFile(rqSound, "Wav/Hit.wav");
  ASSERT_TRUE(RunUntil(io_, [&] { return site_.Requests().size() >= 3; }));
  // Transfers that are not aborted would hold the shutdown for the 30-second silence.
  const auto before = std::chrono::steady_clock::now();
  manager_.reset();  // aborts the transfers, frees what is still queued
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_TRUE(RunUntil(io_, [&] { return c->Closed; }));
}

}  // namespace
}  // namespace brevlin
