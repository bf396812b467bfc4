/*
 * Starts a Python child that serves the given folder over FTP on a free loopback port, and reads
 * the port from the first line the child prints into a pipe. The child prints 0 when pyftpdlib
 * cannot be imported. Any failure to pipe, fork, exec or parse leaves port_ at 0, which
 * Available() reports. The destructor stops and reaps the child whenever fork succeeded.
 */
#include "ftp_test_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace brevlin::testing {
namespace {

// Port 0 lets the system choose the port. Perm "elr" lets the user change folder, list and
// download, but not write.
constexpr const char* kScript = R"(
import sys
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print(0, flush=True)
    sys.exit(0)
import logging
logging.disable(logging.CRITICAL)
auth = DummyAuthorizer()
auth.add_user("player", "secret", sys.argv[1], perm="elr")
auth.add_anonymous(sys.argv[1])
FTPHandler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";

// Debian's interpreter, where the Debian package installs the module.
const char* Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

}  // namespace

FtpTestServer::FtpTestServer(const std::filesystem::path& root) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  // In the child, stdout goes into the pipe and stderr goes to /dev/null.
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string folder = root.string();
    execlp(Python(), Python(), "-c", kScript, folder.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec fails; the parent then reads EOF, an empty line, and port 0.
    _exit(127);
  }
  // The parent closes its write end so that the read below sees EOF once the child exits.
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const int port = std::atoi(line.c_str());
  if (port > 0 && port < 65536) port_ = static_cast<std::uint16_t>(port);
}

FtpTestServer::~FtpTestServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string FtpTestServer::Url(std::string_view path, std::string_view login) const {
  std::string url = "ftp://";
  if (!login.empty()) url += std::string(login) + "@";
  return url + "127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace brevlin::testing
