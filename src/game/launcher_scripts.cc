/*
 * Builds the launcher's follow-up scripts as chains of ScriptText steps and starts one detached
 * from the running process, reporting failure as false.
 */
#include "game/launcher_scripts.h"

#include <system_error>

#include "game/folder_text.h"
#include "platform/process_id.h"
#include "platform/script_runner.h"

namespace brevlin {
namespace {

// True for paths that are equal as written or that name one file; an error from equivalent, as for
// a missing path, makes them count as different.
bool SameFile(const std::filesystem::path& A, const std::filesystem::path& B) {
  std::error_code ec;
  return A == B || std::filesystem::equivalent(A, B, ec);
}

}  // namespace

ScriptText KillScript(const std::filesystem::path& Launcher) {
  ScriptText script;
  script.KillByName(FolderText(Launcher.filename()));
  return script;
}

ScriptText RelaunchScript(std::uint32_t Pid, const std::filesystem::path& OldExe, const std::filesystem::path& NewExe) {
  ScriptText script;
  script.WaitProcessGone(Pid, "WaitLauncher").Start(FolderText(NewExe));
  if (!SameFile(OldExe, NewExe)) script.DeleteUntilGone(FolderText(OldExe), "DelMySelf");
  script.DeleteSelf();
  return script;
}

ScriptText RestartScript(std::uint32_t Pid, const std::filesystem::path& OldExe, const std::filesystem::path& NewExe) {
  ScriptText script;
  // Killing by file name ends this launcher and any copy with the same name; the wait on Pid then
  // confirms that it is gone.
  script.KillByName(FolderText(OldExe.filename())).WaitProcessGone(Pid, "WaitLauncher").Start(FolderText(NewExe));
  if (!SameFile(OldExe, NewExe)) script.DeleteUntilGone(FolderText(OldExe), "DelMySelf");
  script.DeleteSelf();
  return script;
}

bool RunLauncherScript(const std::function<ScriptText()>& Make) {
  try {
    // Make runs inside the try, so a ScriptError thrown while the script is built is caught as
    // well.
    platform::RunScriptDetached(Make());
    return true;
  } catch (const ScriptError&) {
  } catch (const std::system_error&) {
  }
  return false;
}

void RestartThisLauncher(const std::filesystem::path& OldExe, const std::filesystem::path& NewExe) {
  RunLauncherScript([&] { return RestartScript(platform::CurrentProcessId(), OldExe, NewExe); });
}

}  // namespace brevlin
