/*
 * Starts the server program under python3 in a forked child whose stdout is a pipe, reads its
 * first line as the port, and ends the child with SIGTERM when the object goes.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/ftp_test_server.h"

namespace brevlin::testing {
namespace {

// Debian's interpreter, where the Debian package installs the module.
const char* Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

}  // namespace

struct FtpTestServer::Process {
  pid_t pid = -1;
};

FtpTestServer::FtpTestServer(const std::filesystem::path& root) : process_(std::make_unique<Process>()) {
  int out[2];
  // A failed pipe leaves pid at -1 and port_ at 0, so the destructor kills nothing and Available()
  // is false.
  if (pipe(out) != 0) return;
  pid_t& pid = process_->pid;
  pid = fork();
  // In the child, stderr goes to /dev/null and both pipe ends are closed after dup2, leaving
  // stdout as the only write end; _exit(127) runs only if exec fails.
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string folder = root.string();
    execlp(Python(), Python(), "-c", Script(), folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end before reading, so the loop sees end of file if the child exits
  // without printing.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return;
  }
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // atoi gives 0 for an empty or non-numeric line, the same value the script reports without
  // pyftpdlib, so either way the server stays unavailable.
  const int port = std::atoi(line.c_str());
  if (port > 0 && port < 65536) port_ = static_cast<std::uint16_t>(port);
}

// A child that already exited is still waited for, so it is reaped rather than left as a zombie.
FtpTestServer::~FtpTestServer() {
  if (process_->pid > 0) {
    kill(process_->pid, SIGTERM);
    waitpid(process_->pid, nullptr, 0);
  }
}

}  // namespace brevlin::testing
