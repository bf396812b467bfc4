// The self-update script: the batch lines of the plain and archive cases, the refusals,
// and on Linux a real run that replaces a running "launcher" and starts the new one.
#include "update/self_update_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/relative_path.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/script_runner.h"
#endif

namespace brevlin {
namespace {

namespace fs = std::filesystem;

// Joins lines with a CRLF after each one, the last included, which is how the batch text is
// expected to end.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Expected order: delete the running file, then the old launcher, then each target, each in a loop
// until the file is gone. Then move each source with a retry loop, start the new launcher, and
// delete the script.
TEST(SelfUpdateScript, PlainFileBatch) {
  SelfUpdatePlan plan;
  plan.RunningExe = "D:\\Down\\Brevlin.exe";
  plan.OldExe = "C:\\Game\\Brevlin.exe";
  plan.NewExe = "C:\\Game\\Brevlin2.exe";
  plan.HomePath = "C:\\Game\\";
  plan.Targets = {"C:\\Game\\Brevlin2.exe"};
  plan.Sources = {"C:\\Temp\\tmp1A2B.tmp"};
  plan.ExtractFolder = "C:\\Temp";  // a plain download lies in the temporary folder itself
  plan.TempFolder = "C:\\Temp\\";
  // There is no rd line: ExtractFolder names the temporary folder itself, even without its
  // trailing separator, so that folder is not removed.
  EXPECT_EQ(
      SelfUpdateScript(plan).Text(ScriptDialect::WindowsBatch),
      Lines({":DelMySelf", "del \"D:\\Down\\Brevlin.exe\"", "if exist \"D:\\Down\\Brevlin.exe\" goto DelMySelf",
             ":DelMyOldExe", "del \"C:\\Game\\Brevlin.exe\"", "if exist \"C:\\Game\\Brevlin.exe\" goto DelMyOldExe",
             ":DeleteDest0", "del \"C:\\Game\\Brevlin2.exe\"", "if exist \"C:\\Game\\Brevlin2.exe\" goto DeleteDest0",
             ":moveFile0", "move \"C:\\Temp\\tmp1A2B.tmp\" \"C:\\Game\\Brevlin2.exe\"",
             "if exist \"C:\\Temp\\tmp1A2B.tmp\" goto moveFile0", "\"C:\\Game\\Brevlin2.exe\"", "del %0"}));
}

// Run from the game folder: RunningExe and OldExe are one file and both loops are kept.
// Members in a new subfolder get the folder first, else their move would loop forever.
TEST(SelfUpdateScript, ArchiveBatchFromTheGameFolder) {
  SelfUpdatePlan plan;
  plan.RunningExe = "C:\\Game 100%\\Brevlin.exe";
  plan.OldExe = "C:\\Game 100%\\Brevlin.exe";
  plan.NewExe = "C:\\Game 100%\\a.exe";
  plan.HomePath = "C:\\Game 100%";
  plan.Sources = {"C:\\Temp\\x1\\a.exe", "C:\\Temp\\x1\\sub\\b.dat"};
  plan.Targets = {"C:\\Game 100%\\a.exe", "C:\\Game 100%\\sub\\b.dat"};
  plan.ExtractFolder = "C:\\Temp\\x1\\";
  plan.TempFolder = "C:\\Temp\\";
  // Every "%" in a path is doubled, as batch requires. The md line before moveFile1 creates sub,
  // and the extraction folder is removed once all the moves are done.
  EXPECT_EQ(SelfUpdateScript(plan).Text(ScriptDialect::WindowsBatch),
            Lines({":DelMySelf",
                   "del \"C:\\Game 100%%\\Brevlin.exe\"",
                   "if exist \"C:\\Game 100%%\\Brevlin.exe\" goto DelMySelf",
                   ":DelMyOldExe",
                   "del \"C:\\Game 100%%\\Brevlin.exe\"",
                   "if exist \"C:\\Game 100%%\\Brevlin.exe\" goto DelMyOldExe",
                   ":DeleteDest0",
                   "del \"C:\\Game 100%%\\a.exe\"",
                   "if exist \"C:\\Game 100%%\\a.exe\" goto DeleteDest0",
                   ":DeleteDest1",
                   "del \"C:\\Game 100%%\\sub\\b.dat\"",
                   "if exist \"C:\\Game 100%%\\sub\\b.dat\" goto DeleteDest1",
                   ":moveFile0",
                   "move \"C:\\Temp\\x1\\a.exe\" \"C:\\Game 100%%\\a.exe\"",
                   "if exist \"C:\\Temp\\x1\\a.exe\" goto moveFile0",
                   "md \"C:\\Game 100%%\\sub\" 2>NUL",
                   ":moveFile1",
                   "move \"C:\\Temp\\x1\\sub\\b.dat\" \"C:\\Game 100%%\\sub\\b.dat\"",
                   "if exist \"C:\\Temp\\x1\\sub\\b.dat\" goto moveFile1",
                   "rd/s/q \"C:\\Temp\\x1\\\"",
                   "\"C:\\Game 100%%\\a.exe\"",
                   "del %0"}));
}

// good holds just enough for a script. Each case spoils one field, and the script must then refuse
// it with ScriptError.
TEST(SelfUpdateScript, RefusesWhatCannotBeRunSafely) {
  SelfUpdatePlan good;
  good.NewExe = "C:\\Game\\a.exe";
  good.Targets = {"C:\\Game\\a.exe"};
  good.Sources = {"C:\\Temp\\a.tmp"};
  EXPECT_NO_THROW(SelfUpdateScript(good));
  struct Case {
    const char* what;
    void (*spoil)(SelfUpdatePlan&);
  };
  // A source without a target makes the counts unequal. A quote or a line break would end the
  // quoted argument or the line of the batch, and a wildcard would let del match other files.
  const Case cases[] = {
      {"a source without target", [](SelfUpdatePlan& p) { p.Sources.push_back("C:\\Temp\\b.tmp"); }},
      {"a quote in the new file's name", [](SelfUpdatePlan& p) { p.NewExe = "C:\\Game\\a\" & del C:\\x & \".exe"; }},
      {"a line break in a target", [](SelfUpdatePlan& p) { p.Targets[0] = "C:\\Game\\a\r\ndel C:\\x"; }},
      {"a wildcard in the running file", [](SelfUpdatePlan& p) { p.RunningExe = "C:\\Game\\*.exe"; }},
  };
  for (const Case& c : cases) {
    SelfUpdatePlan plan = good;
    c.spoil(plan);
    EXPECT_THROW(SelfUpdateScript(plan), ScriptError) << c.what;
  }
}

// Each source must lie under the extraction folder; its path below that folder is placed under the
// game folder. Trailing separators on either folder are optional.
TEST(SelfUpdateTargets, PutsExtractedFilesBehindTheGameFolder) {
  const fs::path home = "/game";
  // Compared as the system writes paths ("/game/" given on Windows keeps its slash).
  auto preferred = [](std::vector<std::string> paths) {
    for (std::string& p : paths) p = fs::path(p).make_preferred().string();
    return paths;
  };
  // The backslash in "sub\\b.dat" is taken as a separator, which gives sub/b.dat.
  EXPECT_EQ(preferred(SelfUpdateTargets({"/tmp/x1/a.exe", "/tmp/x1/sub\\b.dat"}, "/tmp/x1/", "/game/")),
            preferred({(home / "a.exe").string(), (home / "sub" / "b.dat").string()}));
  EXPECT_EQ(preferred(SelfUpdateTargets({"/tmp/x1/a.exe"}, "/tmp/x1", "/game")),
            preferred({(home / "a.exe").string()}));
  // Refused: a source that climbs out with "..", one in another folder, and the extraction folder
  // itself.
  const std::vector<std::string> refused[] = {{"/tmp/x1/../../etc/passwd"}, {"/tmp/x2/a.exe"}, {"/tmp/x1/"}};
  for (const auto& sources : refused) EXPECT_THROW(SelfUpdateTargets(sources, "/tmp/x1/", "/game/"), UnsafePathError);
}

#ifndef _WIN32
// Polls every 50 ms for up to 600 rounds, about 30 seconds.
bool AppearsSoon(const fs::path& file) {
  for (int i = 0; i < 600 && !fs::exists(file); ++i) ::usleep(50'000);
  return fs::exists(file);
}

// A plain download and an archive with a member in a folder the game does not have yet:
// the script waits for the running launcher, replaces it and starts the new one, which
// arrives without execute permission like any download.
TEST(SelfUpdateRun, ReplacesTheRunningLauncherAndStartsTheNewOne) {
  // Runs once with a plain download and once with an archive.
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "plain file");
    testing::TempDir game, temp;
    const fs::path launcher = game / "brevlin";
    // A copy of sleep stands in for the launcher, so a running process holds the very file being
    // replaced.
    fs::copy_file("/bin/sleep", launcher);
    const pid_t running = ::fork();
    if (running == 0) {
      ::execl(launcher.c_str(), launcher.c_str(), "300", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The new launcher writes its $0 to a temporary file and then renames it, so started never
    // appears half written.
    const fs::path started = game / "started";
    const std::string new_launcher = "#!/bin/sh\necho \"$0\" > '" + started.string() + ".tmp'; mv '" +
                                     started.string() + ".tmp' '" + started.string() + "'\n";
    SelfUpdatePlan plan;
    // One path serves as running, old and new launcher. The script must delete the file the
    // waited-for process runs and put the new one there.
    plan.RunningExe = plan.OldExe = plan.NewExe = launcher.string();
    plan.HomePath = game.path().string();
    plan.TempFolder = temp.path().string();
    plan.WaitForPid = static_cast<std::uint32_t>(running);
    if (archive) {
      const fs::path folder = temp / "x1";
      temp.Write("x1/brevlin", new_launcher);
      temp.Write("x1/data/new/b.dat", "b");
      plan.Sources = {(folder / "brevlin").string(), (folder / "data/new/b.dat").string()};
      plan.ExtractFolder = folder.string();
      // SelfUpdateTargets maps x1/brevlin and x1/data/new/b.dat under the game folder, where
      // data/new does not exist yet.
      plan.Targets = SelfUpdateTargets(plan.Sources, plan.ExtractFolder, plan.HomePath);
    } else {
      plan.Sources = {temp.Write("tmpA1.tmp", new_launcher).string()};
      plan.Targets = {launcher.string()};
      // A plain download lies in the temporary folder itself, which must not be removed.
      plan.ExtractFolder = plan.TempFolder;
    }
    // The sources lose execute permission, as a download would; the script still has to start the
    // new launcher.
    for (const std::string& source : plan.Sources)
      fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);

    const fs::path script = platform::RunScriptDetached(SelfUpdateScript(plan), temp.path());
    // While the old process runs, the script waits on WaitForPid and starts nothing.
    EXPECT_FALSE(fs::exists(started));  // the old launcher still runs
    ::kill(running, SIGTERM);
    ::waitpid(running, nullptr, 0);

    ASSERT_TRUE(AppearsSoon(started));
    // The new launcher ran from the target path, not from its source.
    EXPECT_EQ(testing::ReadFile(started), launcher.string() + "\n");
    EXPECT_EQ(testing::ReadFile(launcher), new_launcher);
    for (const std::string& source : plan.Sources) EXPECT_FALSE(fs::exists(source)) << source;
    if (archive) {
      EXPECT_EQ(testing::ReadFile(game / "data/new/b.dat"), "b");
      EXPECT_FALSE(fs::exists(temp / "x1"));
    }
    // The script deletes itself at the end, so this polls the same way before checking.
    for (int i = 0; i < 600 && fs::exists(script); ++i) ::usleep(50'000);
    EXPECT_FALSE(fs::exists(script));
  }
}
#endif

}  // namespace
}  // namespace brevlin
