#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/script_runner.h"
#include "platform/script_runner_name.h"

namespace brevlin::platform {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : FFd(fd) {}
  ~Descriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

void WriteAll(int fd, const std::string& text, const std::string& file) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write the script " + file);
    done += static_cast<std::size_t>(n);
  }
}

std::filesystem::path WriteScript(const std::string& text, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / (RandomScriptStem() + ".sh");
  const Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
  if (fd.Get() < 0) Fail("cannot create the script " + file.string());
  WriteAll(fd.Get(), text, file.string());
  return file;
}

// Two forks: the middle process ends at once and is reaped here, so the script is
// nobody's child (no zombie, not killed with the launcher's session). Only
// async-signal-safe calls run after the fork, the launcher having threads.
void StartDetached(const std::filesystem::path& script) {
  const std::string path = script.string();
  char shell[] = "/bin/sh";
  char* const argv[] = {shell, const_cast<char*>(path.c_str()), nullptr};
  const long limit = ::sysconf(_SC_OPEN_MAX);
  const int open_max = limit > 0 && limit < 65536 ? static_cast<int>(limit) : 65536;
  const pid_t middle = ::fork();
  if (middle < 0) Fail("cannot start the script " + path);
  if (middle == 0) {
    ::setsid();
    const pid_t runner = ::fork();
    if (runner != 0) ::_exit(runner < 0 ? 1 : 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // Nothing of the launcher stays open in the script or what it starts: an inherited
    // single-instance lock would make the relaunched launcher believe it runs already.
    if (::close_range(3, ~0U, 0) != 0) {
      for (int fd = 3; fd < open_max; ++fd) ::close(fd);
    }
    ::execv(shell, argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errno = ECHILD;
    Fail("cannot start the script " + path);
  }
}

}  // namespace

ScriptDialect NativeScriptDialect() { return ScriptDialect::PosixShell; }

std::filesystem::path RunScriptDetached(const ScriptText& script, const std::filesystem::path& folder) {
  const std::filesystem::path file =
      WriteScript(script.Text(ScriptDialect::PosixShell), folder.empty() ? TempFolder() : folder);
  StartDetached(file);
  return file;
}

}  // namespace brevlin::platform
