// The script that finishes a self-update after the launcher has ended: it deletes the
// running launcher's file until it can (on Windows that waits for the launcher to end),
// puts the downloaded or extracted files in place, removes the extraction folder, starts
// the new launcher and deletes itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/script_text.h"

namespace brevlin {

// Full paths, UTF-8, with the separators of the system the script runs on.
struct SelfUpdatePlan {
  std::string RunningExe;            // the running executable; nothing deleted when empty
  std::string OldExe;                // game folder + the running executable's file name; may equal RunningExe
  std::string NewExe;                // game folder + the update's file name: started at the end
  std::string HomePath;              // the game folder (with or without a trailing separator)
  std::vector<std::string> Targets;  // where each source goes, in the same order
  std::vector<std::string> Sources;  // the downloaded file, or the files extracted from the archive
  std::string ExtractFolder;         // the archive's extraction folder; empty for a plain file
  std::string TempFolder;            // the user's temporary folder
  // Linux only: the launcher's process id. A running program's file can be deleted there
  // at once, so the script must wait for the process itself, or the new launcher would
  // start beside the old one and find the single-instance lock still held. Windows
  // passes 0: its delete loop already waits.
  std::uint32_t WaitForPid = 0;
};

// The steps in this order: the wait for WaitForPid (when set); delete loops "DelMySelf"
// for RunningExe and "DelMyOldExe" for OldExe (each when not empty); a delete loop
// "DeleteDest<i>" per target; per source the creation of the target's folder when it is
// not the game folder (a member "sub\b.dat" would otherwise loop forever on a missing
// folder), then the move loop "moveFile<i>"; the removal of ExtractFolder when it is set
// and is not the temporary folder itself; making NewExe executable (sh only); starting
// NewExe; deleting the script.
// Throws ScriptError when a name cannot go into a script or the lists differ in length.
ScriptText SelfUpdateScript(const SelfUpdatePlan& plan);

// Targets for files extracted into `extract_folder`: each source with the first
// occurrence of `extract_folder` removed, checked as a name below the game folder and put
// behind `home_path`. Throws UnsafePathError for a source whose remaining name could
// leave the game folder or that does not lie in `extract_folder`.
std::vector<std::string> SelfUpdateTargets(const std::vector<std::string>& sources, std::string_view extract_folder,
                                           std::string_view home_path);

}  // namespace brevlin
