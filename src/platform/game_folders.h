// What the system tells about where a game may live: the drives to look on, the folder
// the game's own installer recorded, and the subfolders a search of a whole drive enters.
// Folder texts are UTF-8 and end with the system's separator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brevlin::platform {

// Windows: every drive root ("C:\") in the system's order except drives of unknown type
// and CD-ROM drives. Linux: "/", the mount points under /media, /mnt and the home folder
// (in the mount table's order, optical discs left out), then the home folder itself.
std::vector<std::string> DriveList();

// The "Path" value the game's installer left under HKLM\SOFTWARE\Norvik\Zenthsaga;
// empty when there is none (always on Linux, which has no registry).
std::string InstalledGamePath();

// The names of the subfolders of `folder` that a deep search enters: plain folders only.
// Left out are links (and junctions), folders the system marks hidden, system or
// read-only (Windows attributes; on Linux a name starting with "." or a folder nobody
// may write to), folders this process may not list, and on Linux folders on another
// file system than `folder` (a search stays on its drive; /proc and other mounts are
// drives of their own or none). Sorted by name; empty when `folder` cannot be listed.
std::vector<std::string> SearchableSubfolders(const std::filesystem::path& folder);

}  // namespace brevlin::platform
