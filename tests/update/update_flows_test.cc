// The start-up chain's update steps and the on-demand registry.
#include "update/update_flows.h"

#include <gtest/gtest.h>

#include "crypto/keys.h"
#include "stored/update_texts.h"
#include "update_fixture.h"

namespace brevlin {
namespace {

using testing::Served;
using testing::UpdateTest;

TEST_F(UpdateTest, SystemAndBackgroundUpdatesSetTheOverallBarAndReportCompletion) {
  site_.Route("/s", Served("s"));
  site_.Route("/b", Served("b"));
  Add({"s1.dat", site_.Url("/s")});
  Add({"s2.dat", site_.Url("/s"), "", "", false, dkHttp, dtSystem, false});  // counted, not run
  Add({"b1.dat", site_.Url("/b"), "", "", false, dkHttp, dtBackground});
  // The context refers to the fixture's info, folder and handler, so both flows share one
  // recording.
  const UpdateFlowContext context{info_, game_.path(), handler_, hosts_};
  // Systems run first, then background. Each class starts with BeginClass and its item count,
  // disabled items included, and ends with a Print 0 of its stored completion text.
  UpdateSysFiles(context);
  UpdateBgFiles(context);
  EXPECT_EQ(handler_.calls, (std::vector<std::string>{
                                "BeginClass 2", "FileBegin", "正在检查：s1.dat", "正在更新：s1.dat", "更新完成：s1.dat",
                                "FileEnd", "Print 0 " + DecryptText(stored::update::kSysUpdateDone), "BeginClass 1",
                                "FileBegin", "正在检查：b1.dat", "正在更新：b1.dat", "更新完成：b1.dat", "FileEnd",
                                "Print 0 " + DecryptText(stored::update::kBgUpdateDone)}));
  EXPECT_EQ(testing::ReadFile(game_ / "s1.dat"), "s");
  EXPECT_EQ(testing::ReadFile(game_ / "b1.dat"), "b");
}

// A failure that escapes the manager (here: from the handler itself) ends the class with
// an error status instead of reaching the start-up chain.
class ThrowingHandler : public testing::RecordingHandler {
 public:
  // Throwing at the first file step ends the class before any item is checked.
  void DoFileBegin() override { throw std::runtime_error("bar gone"); }
};

TEST_F(UpdateTest, AFailureEscapingTheManagerEndsInAnErrorStatus) {
  Add({"s.dat", site_.Url("/s")});
  Add({"b.dat", site_.Url("/b"), "", "", false, dkHttp, dtBackground});
  ThrowingHandler handler;
  const UpdateFlowContext context{info_, game_.path(), handler, hosts_};
  // The flow catches the error itself. Each class then shows BeginClass followed directly by a
  // Print 1 of its stored failure text.
  EXPECT_NO_THROW(UpdateSysFiles(context));
  EXPECT_NO_THROW(UpdateBgFiles(context));
  EXPECT_EQ(handler.calls,
            (std::vector<std::string>{"BeginClass 1", "Print 1 " + DecryptText(stored::update::kSysUpdateFailed),
                                      "BeginClass 1", "Print 1 " + DecryptText(stored::update::kBgUpdateFailed)}));
}

TEST_F(UpdateTest, OnDemandFilesAreRegisteredOncePerNameFirstWins) {
  // These two names differ only in letter case, so they count as one file.
  Add({"Mon1.wzl", "http://first/", "", "Data", true, dkFtp, dtDownIfNeed});
  Add({"MON1.WZL", "http://second/", "", "Other", false, dkHttp, dtDownIfNeed});
  Add({"off.wzl", "http://off/", "", "", false, dkHttp, dtDownIfNeed, false});
  Add({"sys.dat", "http://sys/"});
  TFileDownManager files;
  // Only enabled items of the on-demand class are registered; sys.dat belongs to the system class.
  RegisterOnDemandFiles(info_, files);
  EXPECT_EQ(files.Count(), 1u);
  // Lookup ignores letter case.
  const TFileItem* item = files.FindFile("mon1.WZL");
  ASSERT_NE(item, nullptr);
  // The stored name is the later entry's spelling, while the address, folder, zip flag and kind
  // come from the first entry.
  EXPECT_EQ(item->FileName, "MON1.WZL");
  EXPECT_EQ(item->Url, "http://first/");
  EXPECT_EQ(item->Path, "Data");
  EXPECT_TRUE(item->Zip);
  EXPECT_EQ(item->DownKind, dkFtp);
  EXPECT_FALSE(item->MiniServer);
  EXPECT_EQ(item->State, ftNormal);
  // A disabled entry is not registered at all.
  EXPECT_EQ(files.FindFile("off.wzl"), nullptr);
}

}  // namespace
}  // namespace brevlin
