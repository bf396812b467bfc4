/*
 * Lists the places a game-folder search may start from and the subfolders it may enter. DriveList
 * begins with the root. It then reads this process's mount table, decodes each mount point and
 * keeps only those under /media/, /mnt/ or the home folder. SearchableSubfolders filters one
 * folder's entries by type, device and permission bits, so a search stays on one file system.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/game_folders.h"

namespace brevlin::platform {
namespace {

// The mount table writes blanks, tabs and backslashes in paths as three octal digits.
std::string DecodeMountPath(const std::string& s) {
  auto octal = [&](std::size_t i) { return s[i] >= '0' && s[i] <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The i + 3 < s.size() test makes sure all three digits exist. For example, backslash-040
    // becomes one character of value 0*64 + 4*8 + 0 = 32, and i skips the digits.
    if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string WithSlash(std::string s) {
  // A trailing slash makes IsBelow match whole path components, so "/mnt/" is not a prefix of
  // "/mntx/".
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool IsBelow(const std::string& folder, const std::string& parent) {
  // The folder must be strictly longer, so "/media/" itself is not below "/media/".
  return folder.size() > parent.size() && folder.compare(0, parent.size(), parent) == 0;
}

bool MayList(const struct stat& st) {
  // Judged from the mode bits for the class this process falls in, so that even a
  // superuser's search leaves alone what its owner closed.
  mode_t bits;
  // Only one class is checked: the owner bits decide even when the group would also match.
  if (st.st_uid == ::geteuid()) {
    bits = (st.st_mode >> 6) & 7;
  } else if (st.st_gid == ::getegid()) {
    bits = (st.st_mode >> 3) & 7;
  } else {
    bits = st.st_mode & 7;
  }
  // 5 is read (4) plus search (1). Write permission is not needed.
  return (bits & 5) == 5;  // read and search
}

}  // namespace

std::vector<std::string> DriveList() {
  std::vector<std::string> drives = {"/"};
  const char* home_env = std::getenv("HOME");
  // A HOME that is unset or not absolute leaves home empty, so no home mounts are kept and no home
  // entry is added.
  std::string home = home_env != nullptr && *home_env == '/' ? WithSlash(home_env) : std::string();
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, where, type;
    if (!(fields >> device >> where >> type)) continue;
    if (type == "iso9660" || type == "udf") continue;  // optical discs
    std::string folder = WithSlash(DecodeMountPath(where));
    // The home.size() > 1 test skips a HOME of "/", which would admit every mount.
    if (!IsBelow(folder, "/media/") && !IsBelow(folder, "/mnt/") && !(home.size() > 1 && IsBelow(folder, home)))
      continue;
    // A mount point listed twice is kept once, in the order of its first appearance.
    if (std::find(drives.begin(), drives.end(), folder) == drives.end()) drives.push_back(folder);
  }
  // The home folder comes last, unless a mount already added it.
  if (home.size() > 1 && std::find(drives.begin(), drives.end(), home) == drives.end()) drives.push_back(home);
  return drives;
}

std::string InstalledGamePath() { return {}; }

std::vector<std::string> SearchableSubfolders(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  struct stat parent;
  if (::stat(folder.c_str(), &parent) != 0) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  // An iterator error ends the loop instead of throwing, and the names found so far are still
  // returned.
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    struct stat st;
    // lstat does not follow symbolic links, so a link to a folder is skipped.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // A mount point of another device is skipped.
    if (st.st_dev != parent.st_dev) continue;
    // A folder with no write bit for anyone is skipped.
    if ((st.st_mode & 0222) == 0 || !MayList(st)) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brevlin::platform
