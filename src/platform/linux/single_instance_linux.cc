#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/paths.h"
#include "platform/single_instance.h"

namespace brevlin::platform {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = -1;
  }

 private:
  int fd_;
};

// A file we may trust: a regular file or FIFO of the expected kind that belongs to us.
// In a shared temporary folder another user could have placed the name first.
bool OwnedByUs(int fd, mode_t kind) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == kind && st.st_uid == ::geteuid();
}

Fd OpenLockFile(const std::filesystem::path& file) {
  // Close-on-exec: a game client started by the launcher must not keep the lock alive
  // after the launcher has ended.
  Fd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.valid() && !OwnedByUs(fd.get(), S_IFREG)) {
    fd.Reset();
  }
  return fd;
}

// Asks the running instance for its windows. A start that comes while the first is
// still starting may find no FIFO yet; the first instance's window appears anyway then.
void AskForActivation(const std::filesystem::path& fifo) {
  Fd fd(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.valid() && OwnedByUs(fd.get(), S_IFIFO)) {
    const char wake = 'A';
    [[maybe_unused]] const auto written = ::write(fd.get(), &wake, 1);
  }
}

Fd MakeWakeFifo(const std::filesystem::path& fifo) {
  // A FIFO left by an instance that crashed is ours to replace: we hold the lock now.
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    return Fd();
  }
  // Read-write, so the FIFO never reports end-of-file between writers.
  Fd fd(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.valid() && !OwnedByUs(fd.get(), S_IFIFO)) {
    fd.Reset();
  }
  return fd;
}

}  // namespace

std::filesystem::path InstanceLockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') {
    std::error_code error;
    if (std::filesystem::is_directory(runtime, error)) {
      return runtime;
    }
  }
  return TempFolder();
}

struct SingleInstance::Impl {
  Fd lock;
  Fd wake;
  Fd stop_read;
  Fd stop_write;
  std::filesystem::path fifo_path;
  std::thread listener;

  void Listen(const std::function<void()>& on_activate) const {
    pollfd fds[2] = {{wake.get(), POLLIN, 0}, {stop_read.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;
      }
      if (fds[1].revents != 0) {
        return;
      }
      if ((fds[0].revents & POLLIN) != 0) {
        // Several starts in a row bring the windows forward once per read.
        char buffer[64];
        if (::read(wake.get(), buffer, sizeof buffer) > 0 && on_activate) {
          on_activate();
        }
      }
    }
  }
};

SingleInstance::SingleInstance(std::string_view title, const std::filesystem::path& folder,
                               std::function<void()> on_activate)
    : impl_(std::make_unique<Impl>()) {
  const std::string stem = InstanceFileStem(title);
  impl_->fifo_path = folder / (stem + ".wake");
  impl_->lock = OpenLockFile(folder / (stem + ".lock"));
  if (!impl_->lock.valid()) {
    return;
  }
  int locked;
  do {
    locked = ::flock(impl_->lock.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const bool taken = errno == EWOULDBLOCK;
    impl_->lock.Reset();
    if (taken) {
      AskForActivation(impl_->fifo_path);
      role_ = InstanceRole::kAlreadyRunning;
    }
    return;
  }
  // The lock file stays when we end: removing it would let a start that opened it just
  // before lock a file nobody else can find any more, and two instances would run.
  role_ = InstanceRole::kFirst;
  impl_->wake = MakeWakeFifo(impl_->fifo_path);
  int stop[2];
  if (!impl_->wake.valid() || ::pipe2(stop, O_CLOEXEC) != 0) {
    impl_->wake.Reset();
    return;  // still the only instance, only without activation
  }
  impl_->stop_read = Fd(stop[0]);
  impl_->stop_write = Fd(stop[1]);
  impl_->listener = std::thread([impl = impl_.get(), callback = std::move(on_activate)] { impl->Listen(callback); });
}

SingleInstance::~SingleInstance() {
  if (impl_->listener.joinable()) {
    const char stop = 'S';
    [[maybe_unused]] const auto written = ::write(impl_->stop_write.get(), &stop, 1);
    impl_->listener.join();
  }
  if (impl_->wake.valid()) {
    ::unlink(impl_->fifo_path.c_str());
  }
}

}  // namespace brevlin::platform
