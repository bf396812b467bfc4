// The start-up chain's update steps: system files, then background files, each through
// the update manager with the main window's progress bars; and the registration of the
// files fetched on demand.
#pragma once

#include <filesystem>

#include "model/server_info.h"
#include "update/file_down_manager.h"
#include "update/update_handler.h"
#include "update/update_hosts.h"

namespace brevlin {

struct UpdateFlowContext {
  TServerInfo& ServerInfo;
  std::filesystem::path HomePath;  // the game folder
  IUpdateHandler& Handler;
  UpdateHosts Hosts;
};

// Runs every enabled system item; a failure escaping the manager is logged and shown as
// an error status.
void UpdateSysFiles(const UpdateFlowContext& Context);
// The same for background items; a failure is only shown.
void UpdateBgFiles(const UpdateFlowContext& Context);

// Registers every enabled item of type dtDownIfNeed, in list order.
void RegisterOnDemandFiles(const TServerInfo& ServerInfo, TFileDownManager& Files);

}  // namespace brevlin
