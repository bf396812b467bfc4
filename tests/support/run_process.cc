/*
 * Runs a child process on POSIX through fork and execv, with its three standard streams on pipes.
 * One poll loop feeds standard input while draining both outputs, so a child that blocks on a full
 * pipe cannot stall the parent. The exit status is collected once both outputs reach end of file.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace brevlin::testing {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    // O_CLOEXEC keeps the parent's pipe ends out of the program after exec. The dup2 copies onto
    // 0, 1 and 2 do not carry the flag.
    if (::pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void CloseWrite() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
};

}  // namespace

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::string& input) {
  ::signal(SIGPIPE, SIG_IGN);
  Pipe in, out, err;
  std::vector<std::string> argv_store{program.string()};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argv_store, which must outlive the execv call.
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in.fd[0], 0);
    ::dup2(out.fd[1], 1);
    ::dup2(err.fd[1], 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent closes the child's ends. Otherwise the output pipes would never report end of file.
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();

  ProcessResult result;
  std::size_t written = 0;
  // Empty input closes standard input at once, so the child reads end of file straight away.
  if (input.empty()) in.CloseWrite();
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    std::array<pollfd, 3> fds{};
    nfds_t n = 0;
    auto add = [&](int fd, short events) {
      if (fd >= 0) fds[n++] = pollfd{fd, events, 0};
    };
    add(out.fd[0], POLLIN);
    add(err.fd[0], POLLIN);
    add(in.fd[1], POLLOUT);
    if (::poll(fds.data(), n, -1) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.fd[1]) {
        ssize_t w = ::write(in.fd[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A failed write or a fully written input closes the pipe, and the child then sees end of
        // file.
        if (w < 0 || written == input.size()) in.CloseWrite();
        continue;
      }
      char buf[65536];
      ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        (fds[i].fd == out.fd[0] ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
      } else {
        (fds[i].fd == out.fd[0] ? out : err).CloseRead();
      }
    }
  }
  in.CloseWrite();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gets -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::filesystem::path BuildBinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

}  // namespace brevlin::testing
