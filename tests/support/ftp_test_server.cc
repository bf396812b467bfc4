/*
 * Holds the Python server program used by both platform builds and forms the URLs tests connect
 * to, with the port the platform constructor read back from that program.
 */
#include "support/ftp_test_server.h"

namespace brevlin::testing {

// One raw literal, so each platform passes it whole as the -c argument; report() chooses between
// stdout and a port file by the argument count.
const char* FtpTestServer::Script() {
  return R"(
# Single quotes only: Windows passes the script inside a double-quoted argument.
import os
import sys
import threading
import time
def report(port):
    if len(sys.argv) < 3:
        print(port, flush=True)
        return
    with open(sys.argv[2], 'w') as f:
        f.write('%d\n' % port)
    # A test under Wine can neither signal this process nor share a pipe with it: it
    # deletes the file to end the server.
    def watch():
        while os.path.exists(sys.argv[2]):
            time.sleep(0.2)
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    report(0)
    sys.exit(0)
import logging
logging.disable(logging.CRITICAL)
auth = DummyAuthorizer()
auth.add_user('player', 'secret', sys.argv[1], perm='elr')
auth.add_anonymous(sys.argv[1])
FTPHandler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), FTPHandler)
report(server.address[1])
server.serve_forever()
)";
}

// An empty login adds no user part and the path is appended as given, with no slash added; when
// port_ is 0 the URL still ends up with :0.
std::string FtpTestServer::Url(std::string_view path, std::string_view login) const {
  std::string url = "ftp://";
  if (!login.empty()) url += std::string(login) + "@";
  return url + "127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace brevlin::testing
