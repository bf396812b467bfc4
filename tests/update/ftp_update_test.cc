// FTP sources: a real transfer from a server the test starts, with progress, and the
// failures that leave the game folder alone.
#include <gtest/gtest.h>

#include "support/ftp_test_server.h"
#include "update_fixture.h"

namespace brevlin {
namespace {

using testing::Md5Of;
using testing::ReadFile;
using testing::UpdateTest;
using Result = TUpdateItemOutcome::Result;

// Member order matters: root_ is built before ftp_, which serves it, and is destroyed after the
// server stops.
class FtpUpdateTest : public UpdateTest {
 protected:
  void SetUp() override {
    // Without the server, every test is skipped rather than failed.
    if (!ftp_.Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
  }
  testing::TempDir root_;
  testing::FtpTestServer ftp_{root_.path()};
};

TEST_F(FtpUpdateTest, AnFtpItemIsDownloadedWithProgressAndInstalled) {
  const std::string content(300000, 'f');
  root_.Write("patch/f.dat", content);
  game_.Write("f.dat", "old");
  // The first item logs in as player and has a digest of the content. The second downloads the
  // same file anonymously, under another name and with no digest.
  Add({"f.dat", ftp_.Url("/patch/f.dat", "player:secret"), Md5Of(content), "", false, dkFtp});
  Add({"g.dat", ftp_.Url("/patch/f.dat"), "", "", false, dkFtp});  // anonymous
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& [name, outcome] : outcomes) EXPECT_EQ(outcome.result, Result::urInstalled) << outcome.reason;
  EXPECT_EQ(ReadFile(game_ / "f.dat"), content);
  EXPECT_EQ(ReadFile(game_ / "g.dat"), content);
  ASSERT_FALSE(handler_.progress.empty());
  // The last progress report covers the whole file, 300000 bytes as both position and total.
  EXPECT_EQ(handler_.progress.back().position, 300000);
  EXPECT_EQ(handler_.progress.back().total, 300000);
}

TEST_F(FtpUpdateTest, AMissingFileOrRefusedLoginFailsAndChangesNothing) {
  root_.Write("f.dat", "new");
  game_.Write("a.dat", "old a");
  // One file the server does not have, then a login with the wrong password.
  Add({"a.dat", ftp_.Url("/missing.dat"), Md5Of("new"), "", false, dkFtp});
  Add({"b.dat", ftp_.Url("/f.dat", "player:wrong"), "", "", false, dkFtp});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& [name, outcome] : outcomes) {
    EXPECT_EQ(outcome.result, Result::urFailed) << name;
    EXPECT_FALSE(outcome.reason.empty()) << name;
  }
  // The old a.dat stays, and b.dat is never created.
  EXPECT_EQ(ReadFile(game_ / "a.dat"), "old a");
  EXPECT_FALSE(std::filesystem::exists(game_ / "b.dat"));
  // Each failure also reaches the handler as a PrintEx line naming the file.
  EXPECT_NE(std::find(handler_.calls.begin(), handler_.calls.end(), "更新失败：a.dat"), handler_.calls.end());
}

}  // namespace
}  // namespace brevlin
