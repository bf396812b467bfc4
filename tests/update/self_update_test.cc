// The launcher's update of itself: when it goes ahead, what the script is told to do,
// and every case in which nothing is started.
#include "update/self_update.h"

#include <gtest/gtest.h>

#include "archive_fixtures.h"
#include "update_fixture.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::Md5Of;
using testing::ReadFile;
using testing::Served;
using testing::UpdateTest;

// Runs UpdateMySelf with a runner that keeps the plan and the batch text instead of starting
// anything, so each test can inspect what would run.
class SelfUpdateTest : public UpdateTest {
 protected:
  // The running launcher lies in the game folder with known content, so its digest is the digest
  // of "running launcher".
  void SetUp() override { running_ = game_.Write("Brevlin", "running launcher"); }
  bool Update() {
    // 4242 is the pid expected back as WaitForPid.
    SelfUpdateContext context{info_,
                              game_.path(),
                              running_,
                              4242,
                              handler_,
                              hosts_,
                              [this](const SelfUpdatePlan& plan, const ScriptText& script) {
                                plan_ = plan;
                                batch_ = script.Text(ScriptDialect::WindowsBatch);
                              }};
    return UpdateMySelf(context);
  }
  // Serves body at target and points the self-update settings at it. code is the digest the
  // download is checked against, and zip marks the download as an archive.
  void Publish(std::string target, std::string body, std::string code, bool zip = false) {
    site_.Route(target, Served(std::move(body)));
    info_.SetLoginVerURL(site_.Url(target));
    info_.SetLoginVerMD5(std::move(code));
    info_.SetLoginVerZip(zip);
  }

  fs::path running_;
  std::optional<SelfUpdatePlan> plan_;
  std::string batch_;
};

TEST_F(SelfUpdateTest, APlainUpdateMovesTheCheckedDownloadOverTheNewLauncher) {
  info_.SetLoginVerFile("Brevlin2");
  // The digest is given in upper-case hex. The last test gives one in lower case, so the
  // comparison ignores case.
  Publish("/new", "new launcher", testing::UpperHex(Md5Of("new launcher")));
  ASSERT_TRUE(Update());
  ASSERT_TRUE(plan_);
  EXPECT_EQ(plan_->RunningExe, running_.string());
  EXPECT_EQ(plan_->OldExe, running_.string());  // running from the game folder
  EXPECT_EQ(plan_->NewExe, (game_ / "Brevlin2").string());
  EXPECT_EQ(plan_->Targets, std::vector<std::string>{(game_ / "Brevlin2").string()});
  ASSERT_EQ(plan_->Sources.size(), 1u);
  // The download is left in place for the script to move, so the test removes it itself.
  EXPECT_EQ(ReadFile(plan_->Sources[0]), "new launcher");  // the download stays for the script
  // A plain update has no extraction folder, so the batch gets no rd line.
  EXPECT_TRUE(plan_->ExtractFolder.empty());
  EXPECT_EQ(plan_->WaitForPid, 4242u);
  EXPECT_NE(batch_.find("move \"" + plan_->Sources[0] + "\" \"" + plan_->NewExe + "\""), std::string::npos) << batch_;
  EXPECT_EQ(batch_.find("rd/s/q"), std::string::npos) << batch_;
  fs::remove(plan_->Sources[0]);
}

TEST_F(SelfUpdateTest, AnArchiveUpdateMovesEveryMemberInListingOrder) {
  info_.SetLoginVerFile("a.exe");
  Publish("/new.rar",
          testing::MakeArchive(testing::ArchiveKind::Rar4, {{"a.exe", "new launcher"}, {"sub/b.dat", "data"}}),
          Md5Of("new launcher"), true);
  ASSERT_TRUE(Update());
  ASSERT_TRUE(plan_);
  EXPECT_EQ(plan_->Targets, (std::vector<std::string>{(game_ / "a.exe").string(), (game_ / "sub/b.dat").string()}));
  ASSERT_EQ(plan_->Sources.size(), 2u);
  EXPECT_EQ(ReadFile(plan_->Sources[0]), "new launcher");
  EXPECT_EQ(ReadFile(plan_->Sources[1]), "data");
  EXPECT_FALSE(plan_->ExtractFolder.empty());
  // Every source lies in the extraction folder, which the script removes after the moves.
  EXPECT_EQ(plan_->Sources[0].rfind(plan_->ExtractFolder, 0), 0u);
  EXPECT_NE(batch_.find(":moveFile1"), std::string::npos) << batch_;
  EXPECT_NE(batch_.find("rd/s/q \"" + plan_->ExtractFolder + "\""), std::string::npos) << batch_;
  fs::remove_all(plan_->ExtractFolder);
}

// Every case must return false, plan nothing, and leave the running launcher as it is. downloads
// tells whether a request was made.
TEST_F(SelfUpdateTest, NothingStartsWithoutACheckedDifferentLauncher) {
  struct Case {
    std::string what;
    std::string url;  // empty: no self-update published
    std::string code;
    std::string file;
    bool downloads;
  };
  site_.Route("/new", Served("new launcher"));
  // Only a digest that does not match the download, and a missing download, get as far as a
  // request. A missing address, a missing digest, a digest equal to the running launcher's, or an
  // unsafe name stops the update before any request.
  const Case cases[] = {
      {"no address", "", Md5Of("new launcher"), "Brevlin", false},
      {"no digest", site_.Url("/new"), "", "Brevlin", false},
      {"same launcher, digest in lower case", site_.Url("/new"), Md5Of("running launcher"), "Brevlin", false},
      {"download differs from the digest", site_.Url("/new"), Md5Of("another launcher"), "Brevlin", true},
      {"unsafe file name", site_.Url("/new"), Md5Of("new launcher"), "../Brevlin", false},
      {"missing download", site_.Url("/gone"), Md5Of("new launcher"), "Brevlin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the request count before and after shows whether this case downloaded.
    const std::size_t before = site_.Requests().size();
    info_.SetLoginVerURL(c.url);
    info_.SetLoginVerMD5(c.code);
    info_.SetLoginVerFile(c.file);
    plan_.reset();
    EXPECT_FALSE(Update());
    EXPECT_FALSE(plan_);
    EXPECT_EQ(site_.Requests().size() > before, c.downloads);
    EXPECT_EQ(ReadFile(running_), "running launcher");
  }
}

}  // namespace
}  // namespace brevlin
