/*
 * Implements RandomAccessFile over a POSIX descriptor stored as an integer in FHandle. Open picks
 * flags from the access mode and rejects folders. ReadAt and WriteAt use pread and pwritev at
 * explicit offsets, so no file position is shared between calls. Size asks fstat.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/random_access_file.h"

namespace brevlin::platform {

namespace {

int Fd(std::intptr_t h) { return static_cast<int>(h); }

}  // namespace

bool RandomAccessFile::Open(const std::filesystem::path& file, FileAccess access) {
  // Opening again first closes the descriptor held before.
  Close();
  int flags = O_CLOEXEC;
  if (access == FileAccess::Read) flags |= O_RDONLY;
  if (access == FileAccess::ReadWrite) flags |= O_RDWR;
  // Create empties an existing file.
  if (access == FileAccess::Create) flags |= O_RDWR | O_CREAT | O_TRUNC;
  int fd;
  do {
    fd = ::open(file.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // A folder opens for reading here; no caller means one.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  FHandle = fd;
  return true;
}

std::int64_t RandomAccessFile::ReadAt(void* data, std::size_t size, std::int64_t offset) {
  if (!IsOpen()) return -1;
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // Short reads are continued at offset + done until size bytes arrive or the file ends.
    const ssize_t n = ::pread(Fd(FHandle), bytes + done, size - done, static_cast<off_t>(offset) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<std::size_t>(n);
  }
  // The result is below size only when the end of the file came first.
  return static_cast<std::int64_t>(done);
}

bool RandomAccessFile::WriteAt(BytePieces pieces, std::int64_t offset) {
  if (!IsOpen()) return false;
  std::vector<iovec> batch;
  std::size_t next = 0;     // first piece not wholly written
  std::size_t written = 0;  // bytes of pieces[next] already written
  for (;;) {
    // Pieces already written, and empty pieces, are skipped before building the next batch.
    while (next < pieces.size() && written == pieces[next].size()) {
      ++next;
      written = 0;
    }
    if (next == pieces.size()) return true;
    batch.clear();
    // At most IOV_MAX vectors go into one call; the rest wait for the next round.
    for (std::size_t i = next; i < pieces.size() && batch.size() < IOV_MAX; ++i) {
      const auto piece = i == next ? pieces[i].subspan(written) : pieces[i];
      if (!piece.empty()) batch.push_back(iovec{const_cast<std::uint8_t*>(piece.data()), piece.size()});
    }
    const ssize_t n = ::pwritev(Fd(FHandle), batch.data(), static_cast<int>(batch.size()), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    offset += n;
    // The system may take fewer bytes than offered: go on from where it stopped.
    for (auto left = static_cast<std::size_t>(n); left > 0;) {
      const std::size_t rest = pieces[next].size() - written;
      // With pieces of 4 and 6 bytes, written 0 and n = 7, the first piece is finished (left 3)
      // and written becomes 3 in the second.
      if (left < rest) {
        written += left;
        break;
      }
      left -= rest;
      ++next;
      written = 0;
    }
  }
}

std::int64_t RandomAccessFile::Size() const {
  struct stat info {};
  if (!IsOpen() || ::fstat(Fd(FHandle), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

void RandomAccessFile::Close() {
  if (!IsOpen()) return;
  ::close(Fd(std::exchange(FHandle, kClosed)));
}

}  // namespace brevlin::platform
