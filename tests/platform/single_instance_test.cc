/*
 * Checks that only one instance per title holds the guard in a folder. A first start reports
 * "first". A later start with the same title reports "running" and wakes the first, which counts
 * its activations. RunningProbe keeps a probe process alive, with pipes on its stdin and stdout,
 * so its lines can be read as they come. ProbeOnce runs a probe to its end and takes its whole
 * output. The tests cover distinct titles, a leftover wake fifo, descriptors inherited by child
 * processes, folders or lock names that cannot be used, and how titles map to file stems.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_dir.h"

// posix_spawn and posix_spawnp take the environment to hand on explicitly, so the process's own is
// passed through.
extern char** environ;

namespace brevlin::platform {
namespace {

using testing::BuildBinDir;
using testing::RunProcess;
using testing::TempDir;

// A probe that stays running: we read its lines and end it by closing its stdin.
class RunningProbe {
 public:
  // Starts instance_probe with the folder, the title and the activation count as its arguments.
  // Both pipes are made close-on-exec, so no other spawned process inherits them; the dup2 actions
  // give the probe fresh copies as descriptors 0 and 1, which do not carry that flag.
  RunningProbe(const std::filesystem::path& folder, const std::string& title, int activations) {
    int to_child[2];
    int from_child[2];
    EXPECT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    const std::string program = (BuildBinDir() / "instance_probe").string();
    const std::string count = std::to_string(activations);
    const std::string folder_text = folder.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(folder_text.c_str()),
                               const_cast<char*>(title.c_str()), const_cast<char*>(count.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    // The parent has closed the ends the child uses, so closing stdin_ gives the probe end of
    // input, and stdout_ reads end of file once the probe exits.
    stdin_ = to_child[1];
    stdout_ = from_child[0];
  }
  // Ends a probe that a failed assertion left running, so no child outlives the test.
  ~RunningProbe() { Finish(); }

  // The next line, or "" when the probe ended or said nothing for a long while (so that
  // a lost activation fails the test instead of hanging it).
  std::string ReadLine() {
    std::string line;
    for (;;) {
      pollfd fd{stdout_, POLLIN, 0};
      // Thirty seconds without a byte counts as silence; a poll error also answers the empty
      // string.
      if (::poll(&fd, 1, 30000) <= 0) {
        return "";
      }
      char c;
      // End of file or a read error returns what was gathered so far, which may be empty or a last
      // line with no newline.
      if (::read(stdout_, &c, 1) != 1) {
        return line;
      }
      if (c == '\n') {
        return line;
      }
      line += c;
    }
  }

  // Closes stdin and answers the exit code (0: it got every activation it waited for).
  int Finish() {
    // A second call, such as the destructor's after an explicit Finish, returns the stored code
    // without touching the closed descriptors.
    if (pid_ <= 0) {
      return exit_code_;
    }
    ::close(stdin_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(stdout_);
    pid_ = -1;
    // A probe ended by a signal reports -1, which fails every comparison with 0.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code_;
  }

 private:
  // Set to -1 once the probe has been waited for, so that Finish does its work only once.
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int exit_code_ = -1;
};

// Runs a probe that waits for no activation and returns all it printed, which the tests expect to
// be "first\n" or "running\n".
std::string ProbeOnce(const std::filesystem::path& folder, const std::string& title) {
  return RunProcess(BuildBinDir() / "instance_probe", {folder.string(), title, "0"}).out;
}

TEST(SingleInstance, SecondStartActivatesTheFirstAndEnds) {
  TempDir dir;
  RunningProbe first(dir.path(), "Demo Server", 2);
  ASSERT_EQ(first.ReadLine(), "first");
  // The first probe was told to wait for two activations, so it exits with 0 only after both of
  // these starts reached it.
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(ProbeOnce(dir.path(), "Demo Server"), "running\n");
    EXPECT_EQ(first.ReadLine(), "activated");
  }
  EXPECT_EQ(first.Finish(), 0);
  // Once the first has ended the title is free again.
  RunningProbe next(dir.path(), "Demo Server", 1);
  // Once the earlier probe has exited, a new one with the same title must again be first.
  EXPECT_EQ(next.ReadLine(), "first");
}

TEST(SingleInstance, DifferentTitlesRunSideBySide) {
  TempDir dir;
  // Titles that differ only in case, that hold a slash, or that hold the escaped form of that
  // slash must not collide. "Alpha/x" becomes "Alpha%2Fx" while "Alpha%2Fx" becomes "Alpha%252Fx".
  const std::vector<std::string> titles = {"Alpha", "alpha", "Alpha/x", "Alpha%2Fx", "传奇"};
  std::vector<std::unique_ptr<RunningProbe>> probes;
  for (const auto& title : titles) {
    // Held through pointers, so growing the vector never copies a probe whose destructor closes
    // descriptors and waits for the child.
    probes.push_back(std::make_unique<RunningProbe>(dir.path(), title, 1));
    ASSERT_EQ(probes.back()->ReadLine(), "first") << title;
  }
  // Each later start reaches its own title's instance only.
  for (std::size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(ProbeOnce(dir.path(), titles[i]), "running\n") << titles[i];
    EXPECT_EQ(probes[i]->ReadLine(), "activated") << titles[i];
    EXPECT_EQ(probes[i]->Finish(), 0) << titles[i];
  }
}

TEST(SingleInstance, FifoLeftByACrashedInstanceIsReplaced) {
  TempDir dir;
  const std::string stem = InstanceFileStem("Crashed");
  // A wake fifo with no reader, as a crashed instance would leave it, sits under the title's name
  // before the first probe starts.
  ASSERT_EQ(::mkfifo((dir / (stem + ".wake")).c_str(), 0600), 0);
  RunningProbe first(dir.path(), "Crashed", 1);
  ASSERT_EQ(first.ReadLine(), "first");
  EXPECT_EQ(ProbeOnce(dir.path(), "Crashed"), "running\n");
  EXPECT_EQ(first.ReadLine(), "activated");
  EXPECT_EQ(first.Finish(), 0);
}

TEST(SingleInstance, ChildProcessesDoNotKeepTheLock) {
  TempDir dir;
  pid_t child = -1;
  {
    SingleInstance instance("Parent", dir.path(), {});
    ASSERT_EQ(instance.Role(), InstanceRole::kFirst);
    // A plain spawn inherits every descriptor not marked close-on-exec.
    char sleep_name[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleep_name, seconds, nullptr};
    // sleep is spawned while the guard is held, so it inherits whatever the instance left open
    // without close-on-exec.
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    EXPECT_EQ(ProbeOnce(dir.path(), "Parent"), "running\n");
  }
  // The instance has been destroyed, and the still-running sleep must not keep the title taken.
  EXPECT_EQ(ProbeOnce(dir.path(), "Parent"), "first\n");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(SingleInstance, LockThatCannotBeMadeLeavesTheLauncherUnguarded) {
  TempDir dir;
  // A name someone placed first as a link must not be followed.
  const std::string stem = InstanceFileStem("Linked");
  const auto target = dir.Write("elsewhere", "keep");
  // The lock name already exists as a symbolic link to a file whose content is checked afterwards.
  std::filesystem::create_symlink(target, dir / (stem + ".lock"));
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {dir / "missing-folder", "Title"},
      {dir.path(), "Linked"},
  };
  for (const auto& [folder, title] : cases) {
    SingleInstance instance(title, folder, {});
    // Neither a missing folder nor a linked lock name may throw; both leave the launcher running
    // without a guard.
    EXPECT_EQ(instance.Role(), InstanceRole::kUnguarded) << folder << " " << title;
  }
  EXPECT_EQ(testing::ReadFile(target), "keep");
}

TEST(SingleInstance, FileStemsStayInTheFolderAndApart) {
  // Characters outside the plain set are percent-encoded in upper-case hex: a space becomes %20,
  // "%" becomes %25 and "/" becomes %2F, so ".." can no longer climb out of the folder.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Demo", "_Tavo_LOGIN_Demo"},       {"", "_Tavo_LOGIN_"},
      {"../x", "_Tavo_LOGIN_..%2Fx"},     {"a b%", "_Tavo_LOGIN_a%20b%25"},
      {"\xB4\xAB", "_Tavo_LOGIN_%B4%AB"},
  };
  for (const auto& [title, stem] : cases) {
    EXPECT_EQ(InstanceFileStem(title), stem) << title;
  }
  // Long titles that share their first part still get names of their own that fit.
  const std::string base(400, 'x');
  std::set<std::string> stems;
  // Four titles share a 400-character prefix, so a stem that simply cut the escaped title short
  // would make them collide.
  for (const std::string& title : {base + "1", base + "2", base + "/", base}) {
    const std::string stem = InstanceFileStem(title);
    // Five more bytes leave room for a ".lock" or ".wake" suffix, so the whole file name fits in
    // 255 bytes.
    EXPECT_LE(stem.size() + 5, 255u);
    EXPECT_EQ(stem.find('/'), std::string::npos);
    stems.insert(stem);
  }
  EXPECT_EQ(stems.size(), 4u);
}

}  // namespace
}  // namespace brevlin::platform
