// The kill, relaunch and restart scripts: their steps in both dialects, names that must
// not change what they do, and a real run of the restart script.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/launcher_scripts.h"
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
using testing::TempDir;

// Loops while kill -0 still finds pid 4242, sleeping a second each time, so later steps run only
// after the launcher has exited.
const std::string kWaitSh = "while kill -0 4242 2>/dev/null; do sleep 1; done\n";
// The pid is searched with spaces on both sides, so a longer pid containing 4242 cannot match.
// Each ping -n 2 to the local address gives a pause before the next check.
const std::string kWaitBat =
    ":WaitLauncher\r\ntasklist /FI \"PID eq 4242\" /NH 2>NUL | find \" 4242 \" >NUL && (ping -n 2 127.0.0.1 >NUL & "
    "goto "
    "WaitLauncher)\r\n";
// Matches by the base name of each /proc entry's exe link, so the folder of the given path plays
// no part: any process running a file of that name is killed with SIGKILL.
const std::string kKillSh =
    "for p in /proc/[0-9]*; do [ \"$(basename -- \"$(readlink -- \"$p/exe\" 2>/dev/null)\")\" = 'brevlin.exe' ] && "
    "kill -9 \"${p#/proc/}\" 2>/dev/null; done\n";
const std::string kKillBat = "taskkill /F /IM \"brevlin.exe\" >NUL 2>NUL\r\n";

TEST(LauncherScripts, KillEndsEveryProcessOfTheLauncherFile) {
  // Only the file name of the path appears in either script. The shell text gets a #!/bin/sh line
  // and LF endings, the batch text neither a header nor anything but CRLF endings.
  EXPECT_EQ(KillScript("/games/brevlin.exe").Text(ScriptDialect::PosixShell), "#!/bin/sh\n" + kKillSh);
  EXPECT_EQ(KillScript("/games/brevlin.exe").Text(ScriptDialect::WindowsBatch), kKillBat);
}

TEST(LauncherScripts, RelaunchWaitsStartsTheCopyAndRemovesTheOldFile) {
  // The arguments are the pid to wait for, the downloaded file to remove, and the copy to start.
  ScriptText s = RelaunchScript(4242, "/dl/brevlin.exe", "/games/Zenth/brevlin.exe");
  // After waiting, the shell script starts the copy in the background. It then repeats rm until
  // neither a file nor a dangling link is left at the old path, and finally removes itself through
  // $0.
  EXPECT_EQ(s.Text(ScriptDialect::PosixShell),
            "#!/bin/sh\n" + kWaitSh +
                "'/games/Zenth/brevlin.exe' &\n"
                "while [ -e '/dl/brevlin.exe' ] || [ -L '/dl/brevlin.exe' ]; do rm -f -- '/dl/brevlin.exe' "
                "2>/dev/null || sleep 1; done\n"
                "rm -f -- \"$0\"\n");
  // The batch script retries del through the DelMySelf label until the old file is gone, then
  // deletes itself with %0.
  EXPECT_EQ(s.Text(ScriptDialect::WindowsBatch), kWaitBat +
                                                     "\"/games/Zenth/brevlin.exe\"\r\n"
                                                     ":DelMySelf\r\n"
                                                     "del \"/dl/brevlin.exe\"\r\n"
                                                     "if exist \"/dl/brevlin.exe\" goto DelMySelf\r\n"
                                                     "del %0\r\n");
}

// Removing the old file is expected only when the new launcher is another file. A path reaching
// the same file through "./" counts as the same file, so the files are compared, not the texts.
TEST(LauncherScripts, RestartKeepsTheLauncherFileWhenTheFolderStayed) {
  TempDir dir;
  auto launcher = dir.Write("game/brevlin.exe", "launcher");
  struct Case {
    const char* name;
    fs::path new_exe;
    bool deletes_old;
  };
  for (const Case& c : {Case{"other folder", dir / "other/brevlin.exe", true}, Case{"same text", launcher, false},
                        Case{"same file by another name", dir / "game/./brevlin.exe", false}}) {
    SCOPED_TRACE(c.name);
    // Both paths go into the expected text exactly as given, including the "./" of the third case.
    const std::string old_text = launcher.string(), new_text = c.new_exe.string();
    std::string sh = "#!/bin/sh\n" + kKillSh + kWaitSh + "'" + new_text + "' &\n";
    std::string bat = kKillBat + kWaitBat + "\"" + new_text + "\"\r\n";
    if (c.deletes_old) {
      sh += "while [ -e '" + old_text + "' ] || [ -L '" + old_text + "' ]; do rm -f -- '" + old_text +
            "' 2>/dev/null || sleep 1; done\n";
      bat += ":DelMySelf\r\ndel \"" + old_text + "\"\r\nif exist \"" + old_text + "\" goto DelMySelf\r\n";
    }
    sh += "rm -f -- \"$0\"\n";
    bat += "del %0\r\n";
    ScriptText s = RestartScript(4242, launcher, c.new_exe);
    EXPECT_EQ(s.Text(ScriptDialect::PosixShell), sh);
    EXPECT_EQ(s.Text(ScriptDialect::WindowsBatch), bat);
  }
}

TEST(LauncherScripts, FolderNamesAreQuotedNotRun) {
  // The folder name holds a single quote, a command substitution, a batch variable and an
  // ampersand, and none of them may take effect.
  const fs::path exe = "/g/it's $(touch x) %PATH% & more/brevlin.exe";
  ScriptText s = RelaunchScript(1, "/old/brevlin.exe", exe);
  // The shell side writes each single quote as '\'' inside single quotes. The batch side doubles
  // each % so that PATH is not expanded.
  EXPECT_NE(s.Text(ScriptDialect::PosixShell).find("'/g/it'\\''s $(touch x) %PATH% & more/brevlin.exe' &\n"),
            std::string::npos);
  EXPECT_NE(s.Text(ScriptDialect::WindowsBatch).find("\"/g/it's $(touch x) %%PATH%% & more/brevlin.exe\"\r\n"),
            std::string::npos);
  // A double quote cannot be held by batch quoting: no script is made at all.
  EXPECT_THROW(RelaunchScript(1, "/old/brevlin.exe", "/g/a\"b/brevlin.exe"), ScriptError);
  // When building the script throws ScriptError, RunLauncherScript returns false without running
  // anything.
  EXPECT_FALSE(RunLauncherScript([] { return RelaunchScript(1, "/old/brevlin.exe", "/g/a\"b/brevlin.exe"); }));
}

#ifndef _WIN32
// Polls up to 6000 times at 10 ms, about a minute, then returns whatever done() gives last.
bool WaitFor(const std::function<bool()>& done) {  // a guard against a hang, not a measure of speed
  for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A real restart: a running "launcher" (a copy of sleep under a name no other process
// has) is killed, the new launcher in a folder with a hostile name starts, the old file
// goes and the script removes itself.
TEST(LauncherScripts, RestartScriptRunsOnLinux) {
  TempDir dir;
  // The pid makes the file name unique, so the name-based kill step can only hit this test's
  // child.
  const std::string name = "brevlin-restart-" + std::to_string(::getpid());
  const fs::path old_exe = dir / "old" / name;
  // If the quoting failed, running the script would create a file named pwned.
  const fs::path new_folder = dir / "new $(touch pwned) 'q'";
  const fs::path new_exe = new_folder / name;
  fs::create_directories(old_exe.parent_path());
  fs::create_directories(new_folder);
  // A copy of sleep is used, so /proc/<pid>/exe of the child points at old_exe, which is what the
  // kill step matches.
  fs::copy_file("/bin/sleep", old_exe);
  // The new "launcher" only writes a marker file, which proves the script started it.
  std::ofstream(new_exe) << "#!/bin/sh\necho started > \"" << (dir / "marker").string() << "\"\n";
  fs::permissions(new_exe, fs::perms::owner_all);

  pid_t launcher = ::fork();
  ASSERT_GE(launcher, 0);
  // The child becomes old_exe sleeping 1000 seconds. _exit(127) is reached only if execl fails.
  if (launcher == 0) {
    ::execl(old_exe.c_str(), name.c_str(), "1000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The script finds the launcher by its program file, so wait until the child runs it.
  ASSERT_TRUE(WaitFor([&] {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(launcher) + "/exe", ec) == old_exe;
  }));
  // Returns the path of the script it wrote. That file must disappear later, once the script
  // deletes itself.
  fs::path script = platform::RunScriptDetached(RestartScript(launcher, old_exe, new_exe), dir.path());

  int status = 0;
  // The child is reaped, and its status must show it died of SIGKILL from the kill step rather
  // than ending on its own.
  ASSERT_EQ(::waitpid(launcher, &status, 0), launcher);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The script's later steps ran: the copy started, the old file went and the script removed
  // itself.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(dir / "marker") && !fs::exists(old_exe) && !fs::exists(script); }));
  EXPECT_TRUE(fs::exists(new_exe));
  // Checked both in the test folder and in the current working folder.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}
#endif

}  // namespace
}  // namespace brevlin
