// One launcher per title: the first start takes a lock named after "_Tavo_LOGIN_<title>"
// and keeps it for its life; a later start with the same title finds it taken, asks the
// running one to bring its windows to the front and ends. Launchers with different titles
// do not see each other.
//
// Linux: an exclusive flock on "<name>.lock" in the user's runtime folder; the running
// instance listens on a FIFO "<name>.wake" beside it, and a later start writes one byte
// there. Windows: the named mutex; the running instance listens on a message-only window
// named after the title, and a later start sends it a message (letting it take the
// foreground first). Either way the running launcher brings its windows forward itself,
// through its own windows' idea of what shows.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brevlin::platform {

// The window class the launcher's window that carries the backdrop is filed under on
// Windows, the name other programs know the launcher by. A later start does not go by it:
// it would reach launchers of every title and show their windows behind their backs.
inline constexpr char kActivatedWindowClass[] = "TSplashForm_Login_Kaplo";

// "_Tavo_LOGIN_" followed by the title, the name every start with that title agrees on.
std::string InstanceName(std::string_view title);

// The instance name made into a file name: letters, digits, '-', '.' and '_' stay, every
// other byte becomes "%XX" (so '/' cannot leave the folder and two titles never share a
// file); a long name keeps its first part and gets a hash of the whole title.
std::string InstanceFileStem(std::string_view title);

// Where the lock files live: $XDG_RUNTIME_DIR (private to the user), else the temporary
// folder. Windows has no files for this and answers an empty path.
std::filesystem::path InstanceLockFolder();

enum class InstanceRole {
  kFirst,           // we hold the lock; later starts reach on_activate
  kAlreadyRunning,  // another instance holds it and was asked to come to the front
  kUnguarded,       // the lock could not be made (folder missing, file not ours): run anyway
};

class SingleInstance {
 public:
  // Takes the lock for `title` in `folder`. When we are first, `on_activate` runs on a
  // thread of this object each time a later start asks for the windows; post it to the
  // loop from there. It no longer runs once the destructor has returned.
  SingleInstance(std::string_view title, const std::filesystem::path& folder, std::function<void()> on_activate);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  InstanceRole Role() const { return role_; }

 private:
  struct Impl;
  InstanceRole role_ = InstanceRole::kUnguarded;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brevlin::platform
