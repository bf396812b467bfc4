// The scripts that act on the launcher after it has ended: end it when no game folder
// was chosen (kill), start its copy in the chosen game folder (relaunch), and start it
// again after the game folder was chosen anew (restart). The same steps give the Linux
// sh script and the Windows batch file.
//
// Each start of the launcher waits until the old process is gone first: the new one
// would otherwise find the old one's single-instance guard still held and end at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/script_text.h"

namespace brevlin {

// Ends every process running the launcher's file name (the launcher itself among them).
ScriptText KillScript(const std::filesystem::path& Launcher);

// After the launcher (process `Pid`) has ended: starts NewExe, deletes OldExe (trying
// until it is gone) and deletes itself.
ScriptText RelaunchScript(std::uint32_t Pid, const std::filesystem::path& OldExe, const std::filesystem::path& NewExe);

// Ends the launcher, starts NewExe and, when NewExe is another file than OldExe, deletes
// OldExe; the running launcher's file is never deleted when both name the same file.
ScriptText RestartScript(std::uint32_t Pid, const std::filesystem::path& OldExe, const std::filesystem::path& NewExe);

// Makes the script and starts it detached from a fresh private file. False when that
// fails, also when a name cannot go into a script (a folder with a double quote in its
// name): the launcher then runs on, or ends, without the follow-up.
bool RunLauncherScript(const std::function<ScriptText()>& Make);

// The restart of ReChooseGameFolder for this process: RestartScript, run detached.
void RestartThisLauncher(const std::filesystem::path& OldExe, const std::filesystem::path& NewExe);

}  // namespace brevlin
