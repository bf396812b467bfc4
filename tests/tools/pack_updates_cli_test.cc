// brevlin-pack updates run against a loopback site: what it installs, what it refuses,
// and the JSON line it prints for each item.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "crypto/keys.h"
#include "model/server_info.h"
#include "model/server_info_text.h"
#include "pack_process.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "update/archive_fixtures.h"  // tests/update
#include "update/update_fixture.h"    // tests/update

namespace brevlin {
namespace {

using testing::Pack;
using testing::ProcessResult;
using testing::ReadFile;

using testing::Served;
// MD5 of a string; items carry it as their expected code.
const auto& Md5 = testing::Md5Of;

// Name and file name are both set to file; path, when given, is the folder under the game
// directory the item lands in, as Data does for z.dat below.
void AddItem(TServerInfo& info, std::string file, std::string url, std::string code, bool zip = false,
             std::string path = "") {
  TUpdateItem& item = info.UpdateItems().Add();
  item.SetName(file);
  item.SetFileName(file);
  item.SetUrl(std::move(url));
  item.SetCode(std::move(code));
  item.SetZip(zip);
  item.SetPath(std::move(path));
}

// Splits stdout into lines and parses each one as JSON, so any line that is not JSON makes the
// test throw.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class PackUpdates : public ::testing::Test {
 protected:
  // Items are added in a fixed order that the tests index by position: a plain file, a ZIP item, a
  // RAR 5 item with an empty code, an HTML page whose digest cannot match, and a name that climbs
  // out of the game folder.
  void SetUp() override {
    site_.Route("/plain.dat", Served("plain content"));
    site_.Route("/pack.zip", Served(testing::MakeArchive(testing::ArchiveKind::Zip, {{"z.dat", "zip member"}})));
    site_.Route("/pack.rar", Served(testing::MakeArchive(testing::ArchiveKind::Rar5, {{"sub/r.dat", "rar member"}})));
    site_.Route("/page.html", Served("<html>file moved</html>"));
    AddItem(info_, "plain.dat", site_.Url("/plain.dat"), Md5("plain content"));
    AddItem(info_, "z.dat", site_.Url("/pack.zip"), Md5("zip member"), true, "Data");
    AddItem(info_, "sub/r.dat", site_.Url("/pack.rar"), "", true);
    AddItem(info_, "wrong.dat", site_.Url("/page.html"), Md5("the real file"));
    AddItem(info_, "../escape.dat", site_.Url("/plain.dat"), "");
    const std::string key = KeySet::FromFile(BREVLIN_KEYS_FILE_FOR_TESTS).server_info;
    // The item list is sealed with the server_info key from the same keys file that Run passes
    // with --keys.
    site_.Route("/ServerInfo.txt", Served(SealServerInfoDocument(info_.SaveToXml(), key, true)));
    // An older Data/z.dat, so installing the ZIP item must replace it and the dry run sees a
    // differing digest.
    game_.Write("Data/z.dat", "old zip member");
  }
  // Extra options are appended after the fixed ones.
  ProcessResult Run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "--keys",     BREVLIN_KEYS_FILE_FOR_TESTS, "updates", "run", site_.Url("/ServerInfo.txt"),
        "--game-dir", game_.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Pack(args);
  }
  testing::HttpTestServer site_;
  testing::TempDir game_;
  TServerInfo info_;
};

TEST_F(PackUpdates, InstallsPlainZipAndRarItemsAndRefusesAWrongDigestAndAnUnsafeName) {
  const ProcessResult r = Run();
  // Two items are refused, wrong.dat and ../escape.dat, and the run ends with one error line
  // counting them.
  testing::ExpectOneLineError(r, "2 update item(s)");
  const auto lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  struct Expected {
    std::string name, decision, result;
    std::uint64_t bytes;
  };
  // Byte counts are the served lengths: 13 for "plain content" and 23 for the HTML page; zero
  // means the count is not checked.
  const Expected expected[] = {
      {"plain.dat", "update", "installed", 13},   {"z.dat", "update", "installed", 0},
      {"sub/r.dat", "update", "installed", 0},    {"wrong.dat", "update", "refused", 23},
      {"../escape.dat", "refused", "refused", 0},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(lines[i]["name"], expected[i].name);
    EXPECT_EQ(lines[i]["class"], "dtSystem");
    EXPECT_EQ(lines[i]["source"], "dkHttp");
    EXPECT_EQ(lines[i]["decision"], expected[i].decision);
    EXPECT_EQ(lines[i]["result"], expected[i].result);
    if (expected[i].bytes > 0) {
      EXPECT_EQ(lines[i]["bytes"], expected[i].bytes);
    }
    // Only installed items have an empty reason.
    EXPECT_EQ(lines[i]["reason"].get<std::string>().empty(), expected[i].result == "installed");
  }
  EXPECT_NE(lines[3]["reason"].get<std::string>().find("MD5"), std::string::npos);
  EXPECT_EQ(ReadFile(game_ / "plain.dat"), "plain content");
  EXPECT_EQ(ReadFile(game_ / "Data/z.dat"), "zip member");
  EXPECT_EQ(ReadFile(game_ / "sub/r.dat"), "rar member");
  EXPECT_FALSE(std::filesystem::exists(game_ / "wrong.dat"));
  // The ../ name is refused before any download, so nothing appears beside the game folder.
  EXPECT_FALSE(std::filesystem::exists(game_.path().parent_path() / "escape.dat"));
}

TEST_F(PackUpdates, ADryRunDecidesWithoutDownloading) {
  // With plain.dat already holding the served content, its digest matches and the decision is
  // current.
  game_.Write("plain.dat", "plain content");
  const ProcessResult r = Run({"--dry-run", "--class", "system"});
  const auto lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out << r.err;
  EXPECT_EQ(lines[0]["decision"], "current");
  EXPECT_EQ(lines[1]["decision"], "update");  // the old member's digest differs
  EXPECT_EQ(lines[1]["result"], "not run");
  EXPECT_EQ(lines[4]["result"], "refused");
  EXPECT_EQ(ReadFile(game_ / "Data/z.dat"), "old zip member");
  // The dry run never fetches the archive, even for an item it decides to update.
  EXPECT_EQ(site_.RequestCount("/pack.zip"), 0u);
  // Every item is in the system class, so the background class prints nothing.
  EXPECT_EQ(Run({"--class", "background"}).out, "");  // no background items
}

}  // namespace
}  // namespace brevlin
