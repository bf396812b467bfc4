#include "support/ftp_test_server.h"

namespace brevlin::testing {

const char* FtpTestServer::Script() {
  return R"(
# Single quotes only: Windows passes the script inside a double-quoted argument.
import sys
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print(0, flush=True)
    sys.exit(0)
import logging
import os
import threading
if len(sys.argv) > 2:
    # The test cannot signal a process it started through Wine; it closes the pipe instead.
    threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
logging.disable(logging.CRITICAL)
auth = DummyAuthorizer()
auth.add_user('player', 'secret', sys.argv[1], perm='elr')
auth.add_anonymous(sys.argv[1])
FTPHandler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";
}

std::string FtpTestServer::Url(std::string_view path, std::string_view login) const {
  std::string url = "ftp://";
  if (!login.empty()) url += std::string(login) + "@";
  return url + "127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace brevlin::testing
