// An FTP server on loopback for tests: Debian's pyftpdlib serving one folder, anonymous
// and as user "player" with password "secret". Available() is false when Python or the
// module is missing; tests then skip.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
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
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace brevlin::testing
