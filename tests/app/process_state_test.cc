/*
 * Checks that ProcessState::Reset puts every level of process-wide state back to a fresh start:
 * the platform's window handle and wait pump, the image-library registry and its hooks, the logger
 * thread, the font library's default and the launcher, skin and app fields. It also checks that
 * the library registry keeps a library that outlives a reset, along with that library's share of
 * the memory count. Each test runs inside a FreshProcess with its own temporary folder.
 */
#include "app/process_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imagelib/imagelib_state.h"
#include "imagelib/wil.h"
#include "log/logger.h"
#include "log/logger_thread.h"
#include "platform/platform_state.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"
#if BREVLIN_HAS_UI_KIT
#include "ui/kit/font.h"
#endif

namespace brevlin {
namespace {

// An image library whose open, close, read and write all succeed without touching a file, so it
// can be added to the image list with no data behind it.
class NoTable : public uWil::TWMImages {
 public:
  bool Open() override { return true; }
  void Close() override {}
  bool ReadImage(std::int32_t) override { return true; }
  bool WriteImage(std::int32_t) override { return true; }
};

class ProcessStateTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  testing::FreshProcess process_;
};

// A test that changed any value of any level leaves nothing behind for the next one.
TEST_F(ProcessStateTest, ResetPutsEveryLevelBackToAFreshProcess) {
  ProcessState& state = Process();
  int calls = 0;
  // Takes any arguments, so one lambda can be assigned to hooks of different signatures. Each call
  // bumps the shared count.
  auto count = [&calls](auto&&...) { ++calls; };

  platform::State().InstanceWindow = 0x1234;
  platform::State().WaitPump.Thread = std::this_thread::get_id();
  platform::State().WaitPump.Pump = count;

  WIL::TWMImageLibManager& libs = ImageLibs().Libraries;
  WIL::TImageFilePartInfoLite parts;
  libs.OnAddDownloadImage = count;
  libs.OnReLoadFinished = count;
  // Mini flag, password and part info are set for the same key, so each can be checked after the
  // reset by that key.
  libs.SetMiniOpend(true);
  libs.SetPassWord("A.DATA", "secret");
  libs.SetPartInfo("A.DATA", &parts);
  libs.SetDebugLog(count);
  ImageLibs().Images.Add("table", std::make_unique<NoTable>());
  ImageLibs().Images.OnLog = count;
  ImageLibs().SetErrorHook(count);

  TLoggingOptions logging;
  logging.Folder = dir_ / "Log";
  // Starts the logger thread writing into the test's folder. The assertion below makes the later
  // null check prove that Reset stopped the thread, not that it never ran.
  StartLogging(logging);
  ASSERT_NE(LoggerThread.load(), nullptr);

#if BREVLIN_HAS_UI_KIT
  // Fails instead of passing trivially when no default font is loaded, since the reset check
  // expects a path that was set.
  ASSERT_NE(kit::FontLibrary::Instance().Default(), nullptr) << "no system font to load";
  ASSERT_FALSE(kit::FontLibrary::Instance().default_path().empty());
#endif

  state.Launcher.HomePath = "/games/zenth/";
  state.Launcher.NeedRelaunch = true;
  state.Launcher.UnrarDllPath = "/tmp/tmp1.tmp";
  state.Launcher.SecurityFilePath = "/tmp/tmp2.dat";
  state.Launcher.Selected = {"一区", "key", "10.0.0.1", 7000};
  state.Launcher.Game.FullScreen = true;
  state.Launcher.Game.ScreenWidth = 800;
  state.Launcher.ClientProcessList = {"412"};
  state.Skin.TrueColorDisplay = true;
  state.App.TerminateRequested = true;

  // Runs once, after every level above has been changed.
  state.Reset();

  EXPECT_EQ(platform::State().InstanceWindow.load(), 0u);
  EXPECT_FALSE(platform::State().WaitPump.Pump);
  EXPECT_EQ(platform::State().WaitPump.Thread, std::thread::id());

  EXPECT_FALSE(libs.OnAddDownloadImage);
  EXPECT_FALSE(libs.OnReLoadFinished);
  EXPECT_FALSE(libs.MiniOpend());
  EXPECT_EQ(libs.PassWord("A.DATA"), "");
  EXPECT_EQ(libs.PartInfo("A.DATA"), nullptr);
  // DebugLog and ReportError would reach the hooks set above if Reset had kept them, so a count
  // still at 0 proves the sinks were dropped.
  libs.DebugLog("after the reset");
  EXPECT_EQ(ImageLibs().Images.Count(), 0u);
  EXPECT_FALSE(ImageLibs().Images.OnLog);
  ImageLibs().ReportError("after the reset");
  EXPECT_EQ(calls, 0) << "a sink of before the reset was still called";

  EXPECT_EQ(LoggerThread.load(), nullptr);
#if BREVLIN_HAS_UI_KIT
  EXPECT_TRUE(kit::FontLibrary::Instance().default_path().empty());
#endif

  EXPECT_EQ(state.Launcher, LauncherState{});
  EXPECT_EQ(state.Skin, SkinState{});
  EXPECT_FALSE(state.App.TerminateRequested);
}

// The registry does not own the libraries it lists: one that outlives a reset stays
// findable, keeps its share of the byte count and takes both away when it goes.
TEST_F(ProcessStateTest, ALibraryThatOutlivesAResetStaysRegistered) {
  // The count is taken before the test, and later checks compare against it, because other
  // libraries may already be counted.
  const std::int64_t bytes = WIL::TWMImages::MemSize();
  auto lib = std::make_unique<WIL::TWMImages>();
  lib->SetFileName("Data/Kept.wzl");
  // Adds 40 bytes on the kept library's behalf. DecMemSize below removes them again before the
  // library goes, so the total returns to the starting value.
  WIL::TWMImages::AddMemSize(40);

  Process().Reset();

  WIL::TWMImageLibManager& libs = ImageLibs().Libraries;
  // The name was set in mixed case and is found in upper case, so lookup ignores case.
  EXPECT_EQ(libs.FindLib("DATA/KEPT.WZL"), lib.get());
  EXPECT_EQ(libs.Libraries(), std::vector<WIL::TWMImages*>{lib.get()});
  EXPECT_EQ(WIL::TWMImages::MemSize(), bytes + 40);
  WIL::TWMImages::DecMemSize(40);
  // Destroying the library is what takes it off the registry; the reset before did not.
  lib.reset();
  EXPECT_EQ(libs.FindLib("DATA/KEPT.WZL"), nullptr);
  EXPECT_TRUE(libs.Libraries().empty());
  EXPECT_EQ(WIL::TWMImages::MemSize(), bytes);
}

}  // namespace
}  // namespace brevlin
