// A synchronous FTP download into a file, for update items whose source is an FTP server
// ("ftp://user:password@host:port/path"; anonymous without user).
//
// Linux: libcurl. Windows: WinINet, in passive mode.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace brevlin::platform {

struct FtpOptions {
  // A transfer that moves no byte for this long is abandoned.
  std::chrono::milliseconds SilenceTimeout{30000};
  // Bytes received so far, and the file's size when the server told it.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> OnProgress;
};

// Login refused, file missing, connection lost, a file that cannot be written.
class FtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Downloads url into `file` (created or replaced; removed again on failure).
void FtpGetToFile(std::string_view url, const std::filesystem::path& file, const FtpOptions& options = {});

}  // namespace brevlin::platform
