// Scripts started detached: the file they live in, and that they run on their own,
// after the process they wait for, without anything of the launcher left open.
#include "platform/script_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/temp_dir.h"

namespace brevlin::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// A detached script is nobody's child: its effects can only be watched for. The bound is
// a safety net against a hang, not a speed check.
bool AppearsSoon(const fs::path& file) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(file)) return true;
    ::usleep(50'000);
  }
  return false;
}

bool GoneSoon(const fs::path& file) {
  for (int i = 0; i < 600; ++i) {
    if (!fs::exists(file)) return true;
    ::usleep(50'000);
  }
  return false;
}

TEST(ScriptRunner, RunsAfterTheAwaitedProcessEndsFromAPrivateFile) {
  TempDir dir;
  const fs::path source = dir.Write("new launcher", "new");
  const fs::path target = dir / "launcher";
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::pause();
    ::_exit(0);
  }
  ScriptText script;
  script.WaitProcessGone(static_cast<std::uint32_t>(launcher)).MoveUntilMoved(source.string(), target.string());
  const fs::path file = RunScriptDetached(script, dir.path());

  EXPECT_EQ(file.parent_path(), dir.path());
  EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("[0-9A-F]{32}\\.sh"))) << file;
  struct stat info {};
  ASSERT_EQ(::lstat(file.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(file), script.Text(ScriptDialect::PosixShell));
  // The awaited process still runs, so the move cannot have happened.
  EXPECT_FALSE(fs::exists(target));

  ::kill(launcher, SIGKILL);
  ::waitpid(launcher, nullptr, 0);
  ASSERT_TRUE(AppearsSoon(target));
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_FALSE(fs::exists(source));
}

TEST(ScriptRunner, TheScriptDeletesItselfAndInheritsNoDescriptor) {
  TempDir dir;
  // A descriptor the launcher left inheritable, as a lock file might be.
  const int held = ::open((dir / "lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::dup2(held, 57), 57);
  const fs::path listing = dir / "fds";
  const fs::path lister =
      dir.Write("list fds.sh", "#!/bin/sh\nls /proc/$$/fd > '" + listing.string() + ".tmp' && mv '" + listing.string() +
                                   ".tmp' '" + listing.string() + "'\n");
  fs::permissions(lister, fs::perms::owner_all);
  ScriptText script;
  script.Start(lister.string()).DeleteSelf();
  const fs::path file = RunScriptDetached(script, dir.path());
  ::close(57);
  ::close(held);

  ASSERT_TRUE(AppearsSoon(listing));
  EXPECT_TRUE(GoneSoon(file));
  // The started program's shell holds 0 to 2 and its own script, none of ours.
  std::string fds = " " + ReadFile(listing);
  for (char& c : fds) c = c == '\n' ? ' ' : c;
  for (const char* standard : {" 0 ", " 1 ", " 2 "}) EXPECT_NE(fds.find(standard), std::string::npos) << fds;
  EXPECT_EQ(fds.find(" 57 "), std::string::npos) << fds;
  EXPECT_EQ(fds.find(" " + std::to_string(held) + " "), std::string::npos) << fds;
}

}  // namespace
}  // namespace brevlin::platform
