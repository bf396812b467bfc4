// A file that one writer at a time appends to while others may read it. The log files
// use it: a second launcher, or any other program going through this class, cannot
// write into a file that a running logger holds, but everybody can read it.
//   Windows: the file is opened with the share mode "read" only.
//   Linux: every writer takes an advisory exclusive lock (flock) on the open file; a
//   writer that does not use this class is not held back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

namespace brevlin::platform {

class SingleWriterFile {
 public:
  SingleWriterFile() = default;
  ~SingleWriterFile() { Close(); }
  SingleWriterFile(SingleWriterFile&& other) noexcept : FHandle(std::exchange(other.FHandle, kClosed)) {}
  SingleWriterFile& operator=(SingleWriterFile&& other) noexcept {
    if (this != &other) {
      Close();
      FHandle = std::exchange(other.FHandle, kClosed);
    }
    return *this;
  }
  SingleWriterFile(const SingleWriterFile&) = delete;
  SingleWriterFile& operator=(const SingleWriterFile&) = delete;

  // Opens `file` for writing at its end, creating it when it is missing (the folder must
  // exist). When the file is empty once it is held, `header` is written first (a
  // byte-order mark, for example). Returns false, and stays closed, when the file cannot
  // be opened or created or another writer holds it. An open file is closed first.
  bool Open(const std::filesystem::path& file, std::string_view header = {});

  bool IsOpen() const { return FHandle != kClosed; }

  // Appends all `size` bytes; false when the file is not open or the write fails (part
  // of the bytes may have reached the file then).
  bool Write(const void* data, std::size_t size);

  // Closes the file, letting other writers in. Does nothing when it is closed.
  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t FHandle = kClosed;  // file descriptor (Linux) or HANDLE (Windows)
};

}  // namespace brevlin::platform
