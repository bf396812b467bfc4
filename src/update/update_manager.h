// Runs the update tool of every enabled item of one update class (system, background)
// in list order and relays the tools' events to the application object. A failing item
// never stops the run; its outcome says why it failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "model/server_info.h"
#include "update/update_handler.h"
#include "update/update_hosts.h"
#include "update/update_tool.h"

namespace brevlin {

// What happened to one item of a run.
struct TUpdateItemOutcome {
  enum Result : std::uint8_t {
    urCurrent,      // the file is up to date
    urWouldUpdate,  // dry run: the file needs an update
    urInstalled,
    urFailed,   // the download failed
    urRefused,  // an unsafe name or content that is not what the item announces
  };
  bool needed = false;  // the update decision (false when refused before deciding)
  Result result = urCurrent;
  std::uint64_t bytes = 0;  // size of the download
  std::string reason;       // why it failed or was refused
};

class TUpdateManager {
 public:
  // The handler (may be null) hears every event; the server information must outlive
  // the manager.
  TUpdateManager(TServerInfo& AServerInfo, IUpdateHandler* Handler, UpdateHosts Hosts = {});

  void DownloadBy(TutDownType ADownType);

  const std::filesystem::path& HomePath() const { return FHomePath; }
  void SetHomePath(std::filesystem::path Value) { FHomePath = std::move(Value); }
  // Only decide: no download, nothing changed in the game folder.
  void SetDryRun(bool Value) { FDryRun = Value; }
  // Hears each item's outcome once the item is done.
  std::function<void(const TUpdateItem&, const TUpdateItemOutcome&)> OnItemDone;
  // The tool now running (null between items).
  const TUpdateTool* ActiveItem() const { return FActiveItem; }

 private:
  TUpdateItemOutcome RunItem(TUpdateItem& Item);

  TServerInfo& FServerInfo;
  IUpdateHandler* FHandler;
  UpdateHosts FHosts;
  std::filesystem::path FHomePath;
  bool FDryRun = false;
  TUpdateTool* FActiveItem = nullptr;
};

}  // namespace brevlin
