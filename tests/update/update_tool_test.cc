// Update decisions, target folders, HTTP downloads with their installs and refusals, and
// the manager's run over one update class.
#include "update/update_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "archive_fixtures.h"
#include "base/relative_path.h"
#include "update/http_update_tool.h"
#include "update_fixture.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::ItemSpec;
using testing::Md5Of;
using testing::ReadFile;
using testing::Served;
using testing::UpdateTest;
using Result = TUpdateItemOutcome::Result;

TEST_F(UpdateTest, TheTargetFolderFollowsThePathRule) {
  struct Case {
    std::string path;
    fs::path expected;  // below the game folder
  };
  const Case cases[] = {
      {"", ""},
      {"\\", ""},
      {".\\", ""},
      {".\\Data", "Data"},
      {"Data\\Sub\\", "Data/Sub"},
      {"Data\\\\Sub", "Data/Sub"},
      {"$Data", "Resource/Data"},
      {"$", "Resource"},
  };
  // With "Resource\\" as the resource folder, "$Data" becomes Resource/Data and "$" alone becomes
  // Resource.
  info_.SetResFolder("Resource\\");
  for (const Case& c : cases) {
    // Items accumulate in info_, but each tool is built for the item just added.
    TUpdateItem& item = Add({"f.dat", "http://x/", "", c.path});
    auto tool = TUpdateTool::CreateTool(item);
    tool->SetHomePath(game_.path());
    tool->SetResourcePath(info_.ResFolder());
    // Appending "" gives the expected folder a trailing separator, so the full path must end with
    // one.
    EXPECT_EQ(tool->GetFullPath(), (game_.path() / c.expected) / "") << c.path;
    EXPECT_EQ(tool->GetFullName(), game_.path() / c.expected / "f.dat") << c.path;
  }
}

TEST_F(UpdateTest, UnsafeNamesAreRefusedBeforeAnyRequest) {
  site_.Route("/f", Served("content"));
  // Each of these escapes the game folder: a parent reference, a drive-rooted name, a path two
  // levels up, the same path through the resource prefix, and a rooted path.
  const ItemSpec unsafe[] = {
      {"../evil.dll", site_.Url("/f")},
      {"C:\\Windows\\evil.dll", site_.Url("/f")},
      {"evil.dll", site_.Url("/f"), "", "..\\.."},
      {"evil.dll", site_.Url("/f"), "", "$..\\.."},
      {"evil.dll", site_.Url("/f"), "", "/etc"},
  };
  for (const ItemSpec& spec : unsafe) Add(spec);
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), std::size(unsafe));
  for (const auto& [name, outcome] : outcomes) {
    EXPECT_EQ(outcome.result, Result::urRefused) << name;
    EXPECT_FALSE(outcome.reason.empty()) << name;
  }
  // Refusal is decided from the names alone, so no request reaches the site.
  EXPECT_EQ(site_.RequestCount("/f"), 0u);
  // Nothing may appear next to the game folder.
  EXPECT_FALSE(fs::exists(game_.path().parent_path() / "evil.dll"));
}

TEST_F(UpdateTest, TheDecisionComparesDigestsIgnoringLetterCase) {
  const std::string content = "game data";
  struct Case {
    bool present;
    std::string code;
    bool need;
  };
  // An absent file needs an update and a present file with no digest does not. Otherwise the
  // digests are compared regardless of letter case.
  const Case cases[] = {
      {false, "", true},
      {true, "", false},
      {true, Md5Of(content), false},                     // lower case
      {true, testing::UpperHex(Md5Of(content)), false},  // upper case
      {true, Md5Of("other data"), true},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, so a file written for one case cannot be seen by the next.
    testing::TempDir game;
    if (c.present) game.Write("f.dat", content);
    TUpdateItem& item = Add({"f.dat", "http://x/", c.code});
    auto tool = TUpdateTool::CreateTool(item);
    tool->SetHomePath(game.path());
    EXPECT_EQ(tool->CheckNeedUpdate(), c.need) << c.present << " " << c.code;
  }
}

TEST_F(UpdateTest, ACheckHandlerReplacesTheBuiltInDecision) {
  TUpdateItem& item = Add({"missing.dat", "http://x/"});
  auto tool = TUpdateTool::CreateTool(item);
  tool->SetHomePath(game_.path());
  bool asked = false;
  // Once a handler is set, its answer replaces the built-in one. This handler leaves the flag
  // untouched, so the default false stands even though the file is missing.
  tool->OnCheckNeedUpdateEvent = [&](const TUpdateItem&, bool&) { asked = true; };
  EXPECT_FALSE(tool->CheckNeedUpdate());  // the handler left the answer at false
  EXPECT_TRUE(asked);
}

TEST_F(UpdateTest, AnHttpItemReplacesTheOldFileAndReportsEachStep) {
  const std::string content(50000, 'n');
  site_.Route("/f.dat", Served(content));
  game_.Write("Data/f.dat", "old");
  Add({"f.dat", site_.Url("/f.dat"), testing::UpperHex(Md5Of(content)), "Data\\"});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled) << outcomes[0].second.reason;
  EXPECT_EQ(outcomes[0].second.bytes, content.size());
  EXPECT_EQ(ReadFile(game_ / "Data/f.dat"), content);
  // A run through the manager alone reports just these five steps for an item, with no BeginClass.
  EXPECT_EQ(handler_.calls, (std::vector<std::string>{"FileBegin", "正在检查：f.dat", "正在更新：f.dat",
                                                      "更新完成：f.dat", "FileEnd"}));
  ASSERT_FALSE(handler_.progress.empty());
  // The last progress report reaches the full length against a known total.
  EXPECT_EQ(handler_.progress.back().position, 50000);
  EXPECT_EQ(handler_.progress.back().total, 50000);
  // Header names are read in lower case; the download must carry the updater's user agent.
  EXPECT_EQ(site_.Requests().at(0).headers["user-agent"], kUpdateUserAgent);
}

// An error page saved in place of the file (a share page that changed, a hosting
// notice) must never replace a game file.
TEST_F(UpdateTest, ADownloadWithTheWrongDigestIsNotInstalled) {
  // The page is served with status 200, so only the digest tells it apart from the file.
  site_.Route("/f.dat", Served("<html>file expired</html>"));
  game_.Write("f.dat", "old");
  Add({"f.dat", site_.Url("/f.dat"), Md5Of("the real file")});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urRefused);
  // The reason names the digest check.
  EXPECT_NE(outcomes[0].second.reason.find("MD5"), std::string::npos) << outcomes[0].second.reason;
  EXPECT_EQ(ReadFile(game_ / "f.dat"), "old");
  // The fourth handler call is the failure text for the item.
  EXPECT_EQ(handler_.calls.at(3), "更新失败：f.dat");
}

TEST_F(UpdateTest, ABrokenDownloadIsResumedAndProgressNeverGoesBack) {
  std::string content;
  // A repeating alphabet is used, so a resumed part joined at the wrong offset would change the
  // content.
  for (int i = 0; i < 20000; ++i) content += static_cast<char>('a' + i % 26);
  testing::HttpReply cut = Served(content);
  // The first reply stops after 12000 of the 20000 bytes, sent in 4000-byte chunks.
  cut.truncate_after = 12000;
  cut.chunk_size = 4000;
  // The second request gets the rest as a range reply.
  testing::HttpReply rest = Served(content.substr(12000), 206);
  rest.headers = {{"Content-Range", "bytes 12000-19999/20000"}};
  // The first request re-routes the path, so the retry receives the 206 reply carrying bytes
  // 12000-19999.
  cut.on_request = [this, rest] { site_.Route("/f.dat", rest); };
  site_.Route("/f.dat", cut);
  Add({"f.dat", site_.Url("/f.dat"), Md5Of(content)});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled) << outcomes[0].second.reason;
  EXPECT_EQ(ReadFile(game_ / "f.dat"), content);
  const auto requests = site_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The retry asks only for the bytes still missing.
  EXPECT_EQ(requests[1].headers.at("range"), "bytes=12000-");
  // Progress must keep rising across the break, resuming from 12000 rather than starting again at
  // 0.
  for (std::size_t i = 1; i < handler_.progress.size(); ++i) {
    EXPECT_GT(handler_.progress[i].position, handler_.progress[i - 1].position) << i;
  }
  EXPECT_EQ(handler_.progress.back().position, 20000);
}

TEST_F(UpdateTest, ADownloadThatBreaksThreeTimesFailsAndLeavesTheFileAlone) {
  testing::HttpReply cut = Served(std::string(10000, 'x'));
  // Every reply breaks after 10 bytes, so no retry can finish.
  cut.truncate_after = 10;
  site_.Route("/f.dat", cut);
  game_.Write("f.dat", "old");
  Add({"f.dat", site_.Url("/f.dat"), Md5Of("new")});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urFailed);
  // One request is made per try, and the item fails after kDownloadTries of them.
  EXPECT_EQ(site_.RequestCount("/f.dat"), static_cast<std::size_t>(kDownloadTries));
  EXPECT_EQ(ReadFile(game_ / "f.dat"), "old");
  EXPECT_EQ(handler_.calls.at(3), "更新失败：f.dat");
}

// The extraction folder goes below the temporary folder; each case gets its own so that
// a folder left behind shows.
class ScopedTempFolder {
 public:
  // Points TMPDIR at a fresh folder for the case and keeps the former value, if any, for the
  // destructor.
  ScopedTempFolder() {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    // dir_ is constructed before this body runs, so its path exists when TMPDIR is set to it.
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  // Restores TMPDIR as it was, or unsets it if it was unset. This body runs before dir_ is
  // destroyed.
  ~ScopedTempFolder() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  const fs::path& path() const { return dir_.path(); }

 private:
  testing::TempDir dir_;
  std::optional<std::string> old_;
};

TEST_F(UpdateTest, ArchiveItemsInstallEveryMemberAndRemoveTheExtractionFolder) {
  for (testing::ArchiveKind kind :
       {testing::ArchiveKind::Zip, testing::ArchiveKind::Rar4, testing::ArchiveKind::Rar5}) {
    // Names the archive kind in any failure message.
    SCOPED_TRACE(testing::ArchiveKindName(kind));
    testing::TempDir game;
    ScopedTempFolder temp;
    game.Write("Data/mir.exe", "old exe");
    game.Write("Data/sub/b.dat", "old b");
    // The archive holds the named member and a second one in a subfolder.
    site_.Route("/pack", Served(testing::MakeArchive(kind, {{"mir.exe", "new exe"}, {"sub/b.dat", "new b"}})));
    // Items from earlier iterations are cleared, leaving one item per kind.
    info_.UpdateItems().Clear();
    // The digest is that of the named member, mir.exe, and both members must land below Data.
    Add({"mir.exe", site_.Url("/pack"), Md5Of("new exe"), "Data", true});
    TUpdateManager manager(info_, &handler_, hosts_);
    manager.SetHomePath(game.path());
    std::optional<TUpdateItemOutcome> outcome;
    manager.OnItemDone = [&](const TUpdateItem&, const TUpdateItemOutcome& o) { outcome = o; };
    manager.DownloadBy(dtSystem);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, Result::urInstalled) << outcome->reason;
    EXPECT_EQ(ReadFile(game / "Data/mir.exe"), "new exe");
    EXPECT_EQ(ReadFile(game / "Data/sub/b.dat"), "new b");
    // The streamed path is evaluated only on failure, when the folder holds something, so the
    // iterator is never read at its end.
    EXPECT_TRUE(fs::is_empty(temp.path())) << fs::directory_iterator(temp.path())->path();
  }
}

TEST_F(UpdateTest, AnArchiveWhoseNamedMemberIsWrongOrMissingInstallsNothing) {
  const std::string pack = testing::MakeArchive(testing::ArchiveKind::Zip, {{"mir.exe", "new exe"}, {"b.dat", "b"}});
  site_.Route("/pack", Served(pack));
  game_.Write("mir.exe", "old exe");
  // The named member exists, but its digest differs from the one given.
  Add({"mir.exe", site_.Url("/pack"), Md5Of("another exe"), "", true});
  // This name is absent from the archive.
  Add({"other.exe", site_.Url("/pack"), Md5Of("new exe"), "", true});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& [name, outcome] : outcomes) EXPECT_EQ(outcome.result, Result::urRefused) << name;
  EXPECT_EQ(ReadFile(game_ / "mir.exe"), "old exe");
  // A refused archive installs none of its members.
  EXPECT_FALSE(fs::exists(game_ / "b.dat"));
}

TEST_F(UpdateTest, AFailingItemDoesNotStopTheRunAndOnlyEnabledItemsOfTheClassRun) {
  site_.Route("/a", Served("a"));
  site_.Route("/c", Served("c"));
  site_.Route("/bg", Served("bg"));
  Add({"a.dat", site_.Url("/a")});
  // This address is not routed, so its download gets a 404.
  Add({"b.dat", site_.Url("/missing")});
  // This item is disabled.
  Add({"off.dat", site_.Url("/a"), "", "", false, dkHttp, dtSystem, false});
  // This item belongs to the background class.
  Add({"bg.dat", site_.Url("/bg"), "", "", false, dkHttp, dtBackground});
  Add({"c.dat", site_.Url("/c")});
  const auto outcomes = Run(dtSystem);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled);
  EXPECT_EQ(outcomes[1].second.result, Result::urFailed);
  // The failure reason carries the HTTP status.
  EXPECT_NE(outcomes[1].second.reason.find("404"), std::string::npos) << outcomes[1].second.reason;
  EXPECT_EQ(outcomes[2].first, "c.dat");
  EXPECT_EQ(outcomes[2].second.result, Result::urInstalled);
  EXPECT_FALSE(fs::exists(game_ / "off.dat"));
  EXPECT_FALSE(fs::exists(game_ / "bg.dat"));
  // FileEnd is reported once per item that ran, failed ones included.
  EXPECT_EQ(std::count(handler_.calls.begin(), handler_.calls.end(), "FileEnd"), 3);
}

TEST_F(UpdateTest, ADryRunOnlyDecides) {
  site_.Route("/a", Served("a"));
  game_.Write("b.dat", "b");
  Add({"a.dat", site_.Url("/a")});
  Add({"b.dat", site_.Url("/a")});
  const auto outcomes = Run(dtSystem, true);
  ASSERT_EQ(outcomes.size(), 2u);
  // The absent file would be updated; the present file without a digest counts as current.
  EXPECT_EQ(outcomes[0].second.result, Result::urWouldUpdate);
  EXPECT_EQ(outcomes[1].second.result, Result::urCurrent);
  // Deciding makes no request and writes nothing.
  EXPECT_EQ(site_.RequestCount("/a"), 0u);
  EXPECT_FALSE(fs::exists(game_ / "a.dat"));
}

}  // namespace
}  // namespace brevlin
