#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_share.h"

namespace brevlin::platform {

bool SingleWriterFile::Open(const std::filesystem::path& file, std::string_view header) {
  Close();
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // The lock belongs to this open file description, so even a second Open of the same
  // file inside this process counts as another writer.
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  struct stat info {};
  if (rc != 0 || ::fstat(fd, &info) != 0) {
    ::close(fd);
    return false;
  }
  FHandle = fd;
  // Checked under the lock, so two writers never both write the header.
  if (info.st_size == 0 && !header.empty() && !Write(header.data(), header.size())) {
    Close();
    return false;
  }
  return true;
}

bool SingleWriterFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(FHandle), bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SingleWriterFile::Close() {
  if (!IsOpen()) return;
  ::close(static_cast<int>(std::exchange(FHandle, kClosed)));  // also drops the lock
}

}  // namespace brevlin::platform
