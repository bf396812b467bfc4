// Byte streams over memory and files: the library readers, the merge and the version
// package take any of them, as their formats are read and written the same way from a
// downloaded buffer or from a file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/random_access_file.h"

namespace brevlin {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to Count bytes at the position and returns how many were read.
  virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
  // Writes all Count bytes at the position; throws EStreamError when it cannot.
  virtual void Write(const void* Buffer, std::size_t Count) = 0;
  virtual std::int64_t Size() = 0;
  std::int64_t Position() const { return FPosition; }
  // Moves to an absolute position (beyond the end is allowed; a write there extends).
  void Seek(std::int64_t Position);

  // Reads exactly Count bytes or throws EStreamError("Stream read error").
  void ReadBuffer(void* Buffer, std::size_t Count);
  template <typename T>
  T ReadValue() {
    T v{};
    ReadBuffer(&v, sizeof v);
    return v;
  }
  template <typename T>
  void WriteValue(const T& v) {
    Write(&v, sizeof v);
  }
  // Writes the pieces one after the other at the position, as Write would each; a file
  // hands them to the system together.
  virtual void WritePieces(platform::BytePieces Pieces);

 protected:
  std::int64_t FPosition = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> Data) : FData(std::move(Data)) {}

  std::size_t Read(void* Buffer, std::size_t Count) override;
  void Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

  std::vector<std::uint8_t>& Data() { return FData; }
  const std::vector<std::uint8_t>& Data() const { return FData; }

 private:
  std::vector<std::uint8_t> FData;
};

using TFileMode = platform::FileAccess;

// A file with a small write buffer: runs of small writes reach the system as one write,
// larger writes go to it directly. Reads are not buffered (the readers read whole
// records and blocks at once). Other processes may still read and write the file.
class TFileStream : public TStream {
 public:
  // Throws EStreamError naming the path when the file cannot be opened.
  TFileStream(const std::filesystem::path& Path, TFileMode Mode);
  // Writes what is still buffered; a failure there is lost, so writers call Flush.
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* Buffer, std::size_t Count) override;
  void Write(const void* Buffer, std::size_t Count) override;
  void WritePieces(platform::BytePieces Pieces) override;
  std::int64_t Size() override;
  // Pushes buffered writes to the file; throws when that fails.
  void Flush();
  const std::filesystem::path& Path() const { return FPath; }

 private:
  // Writes Pieces at the position, after whatever is buffered when it ends there.
  void WriteThrough(platform::BytePieces Pieces);
  // Writes Pieces at the file offset At; the buffer is empty afterwards, also on failure.
  void HandOver(platform::BytePieces Pieces, std::int64_t At);
  std::int64_t PendingEnd() const { return FPendingAt + static_cast<std::int64_t>(FPending.size()); }

  std::filesystem::path FPath;
  platform::RandomAccessFile FFile;
  std::vector<std::uint8_t> FPending;  // written but not yet handed to the file
  std::int64_t FPendingAt = 0;         // file offset of FPending's first byte
};

// The whole file in memory; throws EStreamError when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& Path);
// Writes Data to Path (replacing it); throws EStreamError on failure.
void WriteWholeFile(const std::filesystem::path& Path, std::span<const std::uint8_t> Data);

}  // namespace brevlin
