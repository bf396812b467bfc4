// A file read and written at explicit offsets, with no buffer of its own (the byte
// streams of the image libraries keep theirs on top). Other processes may read and write
// the file while it is open: game clients read the libraries the launcher writes.
// A write hands several pieces to the system at once where it can (pwritev on Linux), so
// blocks that lie apart in memory reach the file without being copied together first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

namespace brevlin::platform {

enum class FileAccess {
  Read,       // an existing file, read only
  ReadWrite,  // an existing file, read and write
  Create,     // a new empty file (an existing one is emptied), read and write
};

using BytePieces = std::span<const std::span<const std::uint8_t>>;

class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile() { Close(); }
  RandomAccessFile(RandomAccessFile&& other) noexcept : FHandle(std::exchange(other.FHandle, kClosed)) {}
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept {
    if (this != &other) {
      Close();
      FHandle = std::exchange(other.FHandle, kClosed);
    }
    return *this;
  }
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // False, and closed, when the file cannot be opened or created, or names a folder. An
  // open file is closed first.
  bool Open(const std::filesystem::path& file, FileAccess access);
  bool IsOpen() const { return FHandle != kClosed; }

  // Reads up to `size` bytes from `offset` on; fewer only where the file ends. -1 when
  // the system reports a failure.
  std::int64_t ReadAt(void* data, std::size_t size, std::int64_t offset);

  // Writes every piece, one after the other, from `offset` on (a gap beyond the end of
  // the file reads as zeros). False when not all bytes could be written.
  bool WriteAt(BytePieces pieces, std::int64_t offset);

  // The file's size in bytes, -1 when it cannot be read.
  std::int64_t Size() const;

  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t FHandle = kClosed;  // file descriptor (Linux) or HANDLE (Windows)
};

}  // namespace brevlin::platform
