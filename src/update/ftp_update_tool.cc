/*
 * Fetches an FTP item into the tool's temporary file in one attempt with byte progress. An
 * FtpError becomes the fail reason and false, and success passes to TakeDownload.
 */
#include "update/ftp_update_tool.h"

#include "platform/ftp_client.h"

namespace brevlin {

bool TFtpUpdateTool::DoDownload() {
  ResetProgress();
  SetFailReason({});
  platform::FtpOptions options;
  options.OnProgress = [this](std::uint64_t received, std::optional<std::uint64_t> total) {
    ByteProgress(received, total);
  };
  try {
    platform::FtpGetToFile(UpdateItem().Url(), TempFileName(), options);
  } catch (const platform::FtpError& e) {
    SetFailReason(e.what());
    return false;
  }
  return TakeDownload();
}

}  // namespace brevlin
