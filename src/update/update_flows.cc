/*
 * Runs the system and background update classes one after the other on request: each call opens
 * the overall bar for the class's item count and hands a fresh update manager the type to
 * download. The two flows differ only in the type, the count and whether a failure is logged.
 * On-demand items are not downloaded here; they are handed to the file download manager.
 */
#include "update/update_flows.h"

#include "crypto/keys.h"
#include "log/logger.h"
#include "stored/update_texts.h"
#include "update/update_manager.h"

namespace brevlin {
namespace {

// Each class gets its own manager, so no manager state carries over from one class to the next.
void RunClass(const UpdateFlowContext& Context, TutDownType Type, std::size_t Count) {
  Context.Handler.DoBeginUpdateClass(static_cast<std::int32_t>(Count));
  TUpdateManager manager(Context.ServerInfo, &Context.Handler, Context.Hosts);
  manager.SetHomePath(Context.HomePath);
  manager.DownloadBy(Type);
}

}  // namespace

void UpdateSysFiles(const UpdateFlowContext& Context) {
  try {
    RunClass(Context, dtSystem, Context.ServerInfo.GetSysFileCount());
    Context.Handler.Print(mtNormal, DecryptText(stored::update::kSysUpdateDone));
  } catch (const std::exception& e) {
    // The logged line carries the exception's text after the stored prefix. The status line shows
    // only the fixed failure text.
    TLogger::AddLog(DecryptText(stored::update::kSysUpdateFailedLog) + e.what(), llMessage);
    Context.Handler.Print(mtError, DecryptText(stored::update::kSysUpdateFailed));
  }
}

void UpdateBgFiles(const UpdateFlowContext& Context) {
  try {
    RunClass(Context, dtBackground, Context.ServerInfo.GetBgFileCount());
    Context.Handler.Print(mtNormal, DecryptText(stored::update::kBgUpdateDone));
  } catch (const std::exception&) {
    Context.Handler.Print(mtError, DecryptText(stored::update::kBgUpdateFailed));
  }
}

void RegisterOnDemandFiles(const TServerInfo& ServerInfo, TFileDownManager& Files) {
  for (const TUpdateItem& item : ServerInfo.UpdateItems().All()) {
    // Disabled items and items of other types are skipped. Each match is passed to AddFile with
    // its name, address, kind, zip flag and path.
    if (item.Enable() && item.DownType() == dtDownIfNeed) {
      Files.AddFile(item.FileName(), item.Url(), item.DownKind(), item.Zip(), false, item.Path());
    }
  }
}

}  // namespace brevlin
