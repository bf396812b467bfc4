// An FTP server on loopback for tests: Debian's pyftpdlib serving one folder, anonymous
// and as user "player" with password "secret". Available() is false when Python or the
// module is missing; tests then skip. A Windows build reaches the Linux interpreter only
// under Wine, which starts Linux programs; on Windows itself the server is not available.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace brevlin::testing {

class FtpTestServer {
 public:
  explicit FtpTestServer(const std::filesystem::path& root);
  ~FtpTestServer();
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  bool Available() const { return port_ != 0; }
  // "ftp://[user:password@]127.0.0.1:<port>" + path
  std::string Url(std::string_view path, std::string_view login = {}) const;

 private:
  // The server program for `python3 -c`: serves argv[1]; prints its port, or 0 without
  // pyftpdlib. With a second argument it writes the port into that file instead, and
  // ends when the file is deleted.
  static const char* Script();

  struct Process;  // the interpreter running the script
  std::unique_ptr<Process> process_;
  std::uint16_t port_ = 0;
};

}  // namespace brevlin::testing
