// Update items whose source is an FTP server: downloaded with progress like HTTP.
#pragma once

#include "update/update_tool.h"

namespace brevlin {

class TFtpUpdateTool : public TUpdateTool {
 public:
  using TUpdateTool::TUpdateTool;
  std::int32_t GetSize() const override { return AnnouncedSize(); }
  bool DoDownload() override;
};

}  // namespace brevlin
