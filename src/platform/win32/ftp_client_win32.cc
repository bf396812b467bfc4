#include <string>

#include "platform/ftp_client.h"

namespace brevlin::platform {

// WinHTTP speaks no FTP and the Windows build carries no libcurl: until an FTP client is
// chosen for Windows an FTP source fails plainly instead of pretending to download.
void FtpGetToFile(std::string_view url, const std::filesystem::path&, const FtpOptions&) {
  throw FtpError("FTP downloads are not available on Windows yet: " + std::string(url));
}

}  // namespace brevlin::platform
