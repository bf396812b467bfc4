/*
 * Drives the launcher's self-update. A TUpdateTool is built for the server's launcher item, and
 * its need-check compares MD5s. The download is fetched and extracted, and the launcher file found
 * among the results is hashed again. A SelfUpdatePlan of UTF-8 paths is then turned into a script
 * that Context.RunScript starts. Every failure, thrown or returned, ends in false. A guard removes
 * the downloaded and extracted files unless the script was started.
 */
#include "update/self_update.h"

#include <system_error>

#include "base/relative_path.h"
#include "crypto/keys.h"
#include "log/logger.h"
#include "platform/paths.h"
#include "stored/update_texts.h"
#include "update/file_md5.h"
#include "update/update_tool.h"

namespace brevlin {
namespace fs = std::filesystem;
namespace {

// u8string yields char8_t, and copying its bytes keeps the UTF-8 text in a plain std::string for
// the plan.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The published launcher among the downloaded files: the download itself, or the archive
// member named LoginVerFile.
fs::path NewLauncherFile(const TUpdateTool& tool, const std::vector<fs::path>& sources, std::string_view file) {
  // A plain download yields its single source. at() throws when ExtractFiles produced none, and
  // the catch in UpdateMySelf logs that.
  if (!tool.UpdateItem().Zip()) return sources.at(0);
  // The member name is checked as a relative path before it is joined, and the match below is
  // exact path equality.
  const fs::path wanted = tool.ExtractPath() / CheckedRelativePath(file);
  for (const fs::path& source : sources) {
    if (source == wanted) return source;
  }
  throw UpdateRefused("the archive holds no " + std::string(file));
}

void RemoveDownload(const TUpdateTool& tool) {
  std::error_code ignored;
  fs::remove(tool.TempFileName(), ignored);
  // Only a zip item has an extraction folder, and the emptiness test keeps remove_all off an unset
  // path.
  if (tool.UpdateItem().Zip() && !tool.ExtractPath().empty()) fs::remove_all(tool.ExtractPath(), ignored);
}

}  // namespace

bool SelfUpdateNeeded(std::string_view LoginVerMD5, const fs::path& RunningExe) {
  if (LoginVerMD5.empty()) {
    TLogger::AddLog(DecryptText(stored::update::kSelfUpdateNoDigest), llMessage);
    return false;
  }
  // Reading the running executable can throw, and in UpdateMySelf that reaches the outer catch.
  return !SameMd5(LoginVerMD5, FileMd5Hex(RunningExe));
}

bool UpdateMySelf(const SelfUpdateContext& Context) {
  const TServerInfo& info = Context.ServerInfo;
  // With no published address there is no self-update and nothing is printed.
  if (info.LoginVerURL().empty()) return false;
  Context.Handler.Print(mtNormal, DecryptText(stored::update::kSelfUpdateChecking));

  TUpdateItem item;
  item.SetUrl(info.LoginVerURL());
  item.SetZip(info.LoginVerZip());
  item.SetDownKind(info.LoginVerKind());
  item.SetPath("\\");
  item.SetFileName(info.LoginVerFile());
  // The published MD5 travels as the item's Code, which the need-check callback reads back through
  // i.Code().
  item.SetCode(info.LoginVerMD5());
  try {
    // A name that would leave the game folder is refused before anything is fetched.
    const fs::path new_exe = JoinBelow(Context.HomePath, info.LoginVerFile());
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, Context.Hosts);
    if (!tool) return false;
    tool->SetHomePath(Context.HomePath);
    tool->SetDeleteTempFile(false);  // the script moves the download into place
    IUpdateHandler& handler = Context.Handler;
    tool->OnProgress = [&handler](const TUpdateItem& i, std::int32_t total, std::int32_t position) {
      handler.DoProgress(i, total, position);
    };
    tool->OnPrint = [&handler](const TUpdateItem& i, std::string_view text) { handler.PrintEx(i, text); };
    // CheckNeedUpdate asks this callback. need is true when the digests differ and false when no
    // MD5 is published.
    tool->OnCheckNeedUpdateEvent = [&Context](const TUpdateItem& i, bool& need) {
      need = SelfUpdateNeeded(i.Code(), Context.RunningExe);
    };
    // Nothing to do, so the temporary file is deleted and no script is built.
    if (!tool->CheckNeedUpdate()) {
      tool->DeleteFile();
      return false;
    }
    // From here every return or exception removes the download and the extraction folder. Only a
    // started script keeps them, because it moves them into place.
    struct DropUnlessStarted {
      const TUpdateTool& tool;
      bool started = false;
      ~DropUnlessStarted() {
        if (!started) RemoveDownload(tool);
      }
    } drop{*tool};

    Context.Handler.Print(mtNormal, DecryptText(stored::update::kSelfUpdateDownloading));
    tool->Prepare();
    // Prepare resolves share-page addresses first, and a tool whose Prepare failed returns false
    // here.
    if (!tool->DoDownload()) return false;
    std::vector<fs::path> sources;
    tool->ExtractFiles(sources);
    const fs::path launcher = NewLauncherFile(*tool, sources, info.LoginVerFile());
    const std::string actual = FileMd5Hex(launcher);
    // For a zipped item the digest is taken of the launcher member, not of the archive.
    if (!SameMd5(info.LoginVerMD5(), actual)) {
      TLogger::AddLog(DecryptText(stored::update::kSelfUpdateWrongDigest) + actual, llMessage);
      return false;
    }

    SelfUpdatePlan plan;
    plan.RunningExe = Utf8(Context.RunningExe);
    // OldExe differs from RunningExe when the launcher runs from outside the game folder, and the
    // script deletes both.
    plan.OldExe = Utf8(Context.HomePath / Context.RunningExe.filename());
    plan.NewExe = Utf8(new_exe);
    plan.HomePath = Utf8(Context.HomePath);
    // Appending an empty component gives the folder a trailing separator.
    plan.TempFolder = Utf8(platform::TempFolder() / "");
    plan.WaitForPid = Context.Pid;
    for (const fs::path& source : sources) plan.Sources.push_back(Utf8(source));
    if (info.LoginVerZip()) {
      plan.ExtractFolder = Utf8(tool->ExtractPath());
      // Each extracted file maps to the same relative place below the game folder.
      plan.Targets = SelfUpdateTargets(plan.Sources, plan.ExtractFolder, plan.HomePath);
    } else {
      // A plain download has one source, which is moved straight to NewExe.
      plan.Targets = {plan.NewExe};
    }
    Context.Handler.Print(mtNormal, DecryptText(stored::update::kSelfUpdateRestarting));
    const ScriptText script = SelfUpdateScript(plan);
    Context.RunScript(plan, script);
    // Set only after RunScript returns without throwing, so a start that throws still cleans up.
    drop.started = true;
    return true;
  } catch (const std::exception& e) {
    TLogger::AddLog(DecryptText(stored::update::kSelfUpdateFailed) + e.what(), llMessage);
    return false;
  }
}

}  // namespace brevlin
