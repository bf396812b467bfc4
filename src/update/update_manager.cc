/*
 * Drives one class of update items through their tools. DownloadBy walks the server's item list
 * and brackets every matching item with file begin and end events. RunItem builds each item's
 * tool, wires its events to the handler, runs it and turns whatever happens into an outcome. The
 * active-tool pointer is set only while RunItem runs. Every exception a tool throws is caught
 * there, so the loop always goes on to the next item.
 */
#include "update/update_manager.h"

#include <system_error>

#include "base/relative_path.h"

namespace brevlin {
namespace fs = std::filesystem;

TUpdateManager::TUpdateManager(TServerInfo& AServerInfo, IUpdateHandler* Handler, UpdateHosts Hosts)
    : FServerInfo(AServerInfo), FHandler(Handler), FHosts(std::move(Hosts)) {}

void TUpdateManager::DownloadBy(TutDownType ADownType) {
  for (TUpdateItem& item : FServerInfo.UpdateItems().All()) {
    if (!item.Enable() || item.DownType() != ADownType) continue;
    if (FHandler) FHandler->DoFileBegin();
    const TUpdateItemOutcome outcome = RunItem(item);
    if (FHandler) FHandler->DoFileEnd();
    // OnItemDone runs after DoFileEnd, so the bars have already moved on when it hears the
    // outcome.
    if (OnItemDone) OnItemDone(item, outcome);
  }
}

TUpdateItemOutcome TUpdateManager::RunItem(TUpdateItem& Item) {
  TUpdateItemOutcome outcome;
  std::unique_ptr<TUpdateTool> tool;
  try {
    tool = TUpdateTool::CreateTool(Item, FHosts);
  } catch (const std::exception& e) {
    // A tool that cannot be built yields urFailed with needed left false, since no decision was
    // made.
    outcome.result = TUpdateItemOutcome::urFailed;
    outcome.reason = e.what();
    return outcome;
  }
  if (!tool) {
    outcome.result = TUpdateItemOutcome::urRefused;
    outcome.reason = "unknown source kind";
    return outcome;
  }
  tool->SetHomePath(FHomePath);
  tool->SetResourcePath(FServerInfo.ResFolder());
  if (FHandler) {
    IUpdateHandler& h = *FHandler;
    TUpdateTool& t = *tool;
    // The lambdas hold references to the handler and the tool. The tool and its lambdas are
    // destroyed together when RunItem returns, so they never outlive what they refer to.
    tool->OnBegin = [&h, &t](const TUpdateItem& i) { h.DoBeginUpdateItem(i, t.GetSize()); };
    tool->OnEnd = [&h, &t](const TUpdateItem& i) { h.DoEndUpdateItem(i, t.GetSize()); };
    tool->OnProgress = [&h](const TUpdateItem& i, std::int32_t total, std::int32_t position) {
      h.DoProgress(i, total, position);
    };
    tool->OnPrint = [&h](const TUpdateItem& i, std::string_view text) { h.PrintEx(i, text); };
  }
  FActiveItem = tool.get();
  // The guard clears FActiveItem on every return and on any exception, so ActiveItem never points
  // at a destroyed tool.
  struct Inactive {
    TUpdateTool*& active;
    ~Inactive() { active = nullptr; }
  } inactive{FActiveItem};
  try {
    if (FDryRun) {
      outcome.needed = tool->CheckNeedUpdate();
      outcome.result = outcome.needed ? TUpdateItemOutcome::urWouldUpdate : TUpdateItemOutcome::urCurrent;
      return outcome;
    }
    switch (tool->Download()) {
      case drCurrent:
        outcome.result = TUpdateItemOutcome::urCurrent;
        return outcome;
      case drInstalled:
        outcome.needed = true;
        outcome.result = TUpdateItemOutcome::urInstalled;
        break;
      case drFailed:
        outcome.needed = true;
        outcome.result = TUpdateItemOutcome::urFailed;
        outcome.reason = tool->FailReason();
        break;
    }
  } catch (const UnsafePathError& e) {
    outcome.result = TUpdateItemOutcome::urRefused;
    outcome.reason = e.what();
  } catch (const UpdateRefused& e) {
    outcome.needed = true;
    outcome.result = TUpdateItemOutcome::urRefused;
    outcome.reason = e.what();
  } catch (const std::exception& e) {
    // One item's failure never stops the run.
    outcome.needed = true;
    outcome.result = TUpdateItemOutcome::urFailed;
    outcome.reason = e.what();
  }
  std::error_code ec;
  // Bytes are measured while the tool still exists, because its destructor may delete the
  // temporary file. A missing file leaves bytes at 0. Dry runs and current files return before
  // this point.
  const std::uintmax_t size = fs::file_size(tool->TempFileName(), ec);
  if (!ec) outcome.bytes = size;
  return outcome;
}

}  // namespace brevlin
