// The scripts the launcher leaves behind: the exact text of each dialect, the names that
// are refused, and (on Linux) that sh scripts with hostile names do what the steps say
// and nothing else.
#include "base/script_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_process.h"
#endif

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

ScriptText EveryStep() {
  ScriptText script;
  script.WaitProcessGone(4242)
      .DeleteUntilGone("C:\\Game\\Brevlin.exe", "DelMySelf")
      .DeleteUntilGone("C:\\Game\\old.exe")
      .MoveUntilMoved("C:\\Temp\\new 100%.exe", "C:\\Game\\a b.exe", "moveFile0")
      .CopyFile("C:\\a", "C:\\b")
      .DeleteFile("C:\\x y")
      .DeleteFolderTree("C:\\Temp\\x")
      .CreateFolder("C:\\Game\\sub dir")
      .MakeExecutable("C:\\Game\\a b.exe")
      .KillByName("mir2.exe")
      .KillById(77)
      .Start("C:\\Game\\a b.exe", {"-s", "C:\\dir\\", "%PATH%", ""})
      .DeleteSelf();
  return script;
}

TEST(ScriptText, BatchLinesFollowTheSteps) {
  const std::string expected =
      ":Step0\r\n"
      "tasklist /FI \"PID eq 4242\" /NH 2>NUL | find \" 4242 \" >NUL && (ping -n 2 127.0.0.1 >NUL & goto Step0)\r\n"
      ":DelMySelf\r\n"
      "del \"C:\\Game\\Brevlin.exe\"\r\n"
      "if exist \"C:\\Game\\Brevlin.exe\" goto DelMySelf\r\n"
      ":Step1\r\n"
      "del \"C:\\Game\\old.exe\"\r\n"
      "if exist \"C:\\Game\\old.exe\" goto Step1\r\n"
      ":moveFile0\r\n"
      "move \"C:\\Temp\\new 100%%.exe\" \"C:\\Game\\a b.exe\"\r\n"
      "if exist \"C:\\Temp\\new 100%%.exe\" goto moveFile0\r\n"
      "copy /y \"C:\\a\" \"C:\\b\"\r\n"
      "del \"C:\\x y\"\r\n"
      "rd/s/q \"C:\\Temp\\x\"\r\n"
      "md \"C:\\Game\\sub dir\" 2>NUL\r\n"  // no line for the execute permission
      "taskkill /F /IM \"mir2.exe\" >NUL 2>NUL\r\n"
      "taskkill /F /PID 77 >NUL 2>NUL\r\n"
      // A trailing backslash would escape the closing quote for the program's runtime.
      "\"C:\\Game\\a b.exe\" \"-s\" \"C:\\dir\\\\\" \"%%PATH%%\" \"\"\r\n"
      "del %0\r\n";
  EXPECT_EQ(EveryStep().Text(ScriptDialect::WindowsBatch), expected);
}

TEST(ScriptText, ShellLinesFollowTheSteps) {
  const std::string expected =
      "#!/bin/sh\n"
      "while kill -0 4242 2>/dev/null; do sleep 1; done\n"
      "while [ -e 'C:\\Game\\Brevlin.exe' ] || [ -L 'C:\\Game\\Brevlin.exe' ]; do rm -f -- 'C:\\Game\\Brevlin.exe' "
      "2>/dev/null || sleep 1; done\n"
      "while [ -e 'C:\\Game\\old.exe' ] || [ -L 'C:\\Game\\old.exe' ]; do rm -f -- 'C:\\Game\\old.exe' 2>/dev/null || "
      "sleep 1; done\n"
      "while [ -e 'C:\\Temp\\new 100%.exe' ] || [ -L 'C:\\Temp\\new 100%.exe' ]; do mv -f -- 'C:\\Temp\\new 100%.exe' "
      "'C:\\Game\\a b.exe' 2>/dev/null || sleep 1; done\n"
      "cp -f -- 'C:\\a' 'C:\\b'\n"
      "rm -f -- 'C:\\x y'\n"
      "rm -rf -- 'C:\\Temp\\x'\n"
      "mkdir -p -- 'C:\\Game\\sub dir'\n"
      "chmod +x -- 'C:\\Game\\a b.exe'\n"
      "for p in /proc/[0-9]*; do [ \"$(basename -- \"$(readlink -- \"$p/exe\" 2>/dev/null)\")\" = 'mir2.exe' ] && kill "
      "-9 \"${p#/proc/}\" 2>/dev/null; done\n"
      "kill -9 77 2>/dev/null\n"
      "'C:\\Game\\a b.exe' '-s' 'C:\\dir\\' '%PATH%' '' &\n"
      "rm -f -- \"$0\"\n";
  EXPECT_EQ(EveryStep().Text(ScriptDialect::PosixShell), expected);
}

TEST(ScriptText, RefusesWhatQuotingCannotHold) {
  struct Case {
    std::string name;
    std::string why;
  };
  const Case cases[] = {
      {"", "empty"},
      {"a\"b", "double quote"},
      {"a\r\ndel C:\\x", "control character"},
      {"a\nb", "control character"},
      {std::string("a\0b", 3), "control character"},
      {"a\x7F", "control character"},
      {"C:\\Game\\*.exe", "wildcard"},
      {"C:\\Game\\?.exe", "wildcard"},
  };
  for (const Case& c : cases) {
    const std::vector<void (*)(const std::string&)> uses = {
        [](const std::string& n) { ScriptText().DeleteUntilGone(n); },
        [](const std::string& n) { ScriptText().MoveUntilMoved(n, "ok"); },
        [](const std::string& n) { ScriptText().MoveUntilMoved("ok", n); },
        [](const std::string& n) { ScriptText().CopyFile(n, "ok"); },
        [](const std::string& n) { ScriptText().DeleteFile(n); },
        [](const std::string& n) { ScriptText().DeleteFolderTree(n); },
        [](const std::string& n) { ScriptText().CreateFolder(n); },
        [](const std::string& n) { ScriptText().MakeExecutable(n); },
        [](const std::string& n) { ScriptText().KillByName(n); },
        [](const std::string& n) { ScriptText().Start(n); },
        [](const std::string& n) { ScriptText().Start("ok", {n}); },
    };
    for (std::size_t use = 0; use < uses.size(); ++use) {
      if (use == uses.size() - 1 && c.name.empty()) continue;  // an empty argument is fine once quoted
      try {
        uses[use](c.name);
        ADD_FAILURE() << "accepted " << c.name << " in use " << use;
      } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what() << " use " << use;
      }
    }
  }
}

TEST(ScriptText, RefusedStepsLeaveTheScriptAsItWas) {
  ScriptText script;
  script.DeleteFile("kept");
  EXPECT_THROW(script.KillByName("C:\\Game\\mir2.exe"), ScriptError);  // a folder: name only
  EXPECT_THROW(script.KillByName("sub/mir2"), ScriptError);
  EXPECT_THROW(script.DeleteUntilGone("x", "two words"), ScriptError);
  EXPECT_THROW(script.DeleteUntilGone("x", "a&b"), ScriptError);
  script.DeleteUntilGone("x", "Again");
  EXPECT_THROW(script.DeleteUntilGone("y", "again"), ScriptError);  // cmd ignores letter case in labels
  // Generated labels step around the caller's.
  script.DeleteUntilGone("z", "Step0").DeleteUntilGone("w");
  EXPECT_EQ(script.Text(ScriptDialect::WindowsBatch),
            "del \"kept\"\r\n:Again\r\ndel \"x\"\r\nif exist \"x\" goto Again\r\n"
            ":Step0\r\ndel \"z\"\r\nif exist \"z\" goto Step0\r\n"
            ":Step1\r\ndel \"w\"\r\nif exist \"w\" goto Step1\r\n");
}

#ifndef _WIN32
std::string RunSh(const ScriptText& script, const TempDir& dir) {
  const fs::path file = dir.Write("script.sh", script.Text(ScriptDialect::PosixShell));
  const testing::ProcessResult result = testing::RunProcess("/bin/sh", {file.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.err;
}

// Shell syntax, batch syntax and option look-alikes in names stay names.
TEST(ScriptTextShell, HostileNamesAreOnlyNames) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  const std::string tricky = "it's $(echo INJECTED1 >&2) `echo INJECTED2 >&2` %PATH% ; & | $HOME";
  const std::string a = base + "-rf " + tricky + ".txt";
  const std::string b = base + "copy " + tricky;
  const std::string c = base + "moved " + tricky;
  const std::string tree = base + "tree " + tricky;
  const std::string made = base + "made " + tricky + "/deeper";
  dir.Write(a.substr(base.size()), "payload");
  dir.Write((fs::path(tree.substr(base.size())) / "inner" / "f").string(), "x");
  const fs::path kept = dir.Write("keep me", "kept");

  ScriptText script;
  script.CopyFile(a, b)
      .MoveUntilMoved(b, c)
      .DeleteUntilGone(a)
      .DeleteFolderTree(tree)
      .CreateFolder(made)
      .MakeExecutable(c)
      .DeleteSelf();
  const std::string err = RunSh(script, dir);

  EXPECT_EQ(err.find("INJECTED"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(c), "payload");
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_NE(fs::status(c).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(dir / "script.sh"));  // deleted itself
  EXPECT_EQ(ReadFile(kept), "kept");
}

// The detached program gets its arguments unchanged, one by one.
TEST(ScriptTextShell, StartPassesArgumentsExactly) {
  TempDir dir;
  const fs::path out = dir / "args";
  // Writes its arguments to "args" in one step, so the test never reads half of them.
  const fs::path program = dir.Write(
      "echo args.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" '" + out.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  const std::vector<std::string> arguments = {"a b", "it's", "", "$HOME", "x\\", "-c", "%x%"};
  ScriptText script;
  script.Start(program.string(), arguments);
  RunSh(script, dir);
  for (int i = 0; i < 400 && !fs::exists(out); ++i) ::usleep(50'000);  // the program runs in the background
  EXPECT_EQ(ReadFile(out), "a b|it's||$HOME|x\\|-c|%x%|");
}

pid_t StartSleeper(const fs::path& program) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), "300", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

bool KilledBySignal(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(ScriptTextShell, KillsByProgramNameAndById) {
  TempDir dir;
  // A program name longer than the kernel's 15-character process name.
  const fs::path named = dir / "brevlin sleeper it's long.bin";
  const fs::path other = dir / "brevlin sleeper other.bin";
  fs::copy_file("/bin/sleep", named);
  fs::copy_file("/bin/sleep", other);
  const pid_t by_name = StartSleeper(named);
  const pid_t by_id = StartSleeper(other);
  const pid_t spared = StartSleeper(other);
  // Each child has exec'd once /proc shows its program.
  for (int i = 0; i < 400; ++i) {
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::to_string(by_name) + "/exe", error) == named &&
        fs::read_symlink("/proc/" + std::to_string(spared) + "/exe", error) == other) {
      break;
    }
    ::usleep(10'000);
  }
  ScriptText script;
  script.KillByName(named.filename().string()).KillById(static_cast<std::uint32_t>(by_id));
  RunSh(script, dir);
  EXPECT_TRUE(KilledBySignal(by_name));
  EXPECT_TRUE(KilledBySignal(by_id));
  EXPECT_EQ(::waitpid(spared, nullptr, WNOHANG), 0);  // still running
  ::kill(spared, SIGKILL);
  EXPECT_TRUE(KilledBySignal(spared));
}
#endif

}  // namespace
}  // namespace brevlin
