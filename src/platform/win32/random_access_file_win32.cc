/*
 * Implements RandomAccessFile on a Win32 handle kept as an integer in FHandle. Each read and write
 * names its own offset through an OVERLAPPED on a synchronous handle, so no shared file position
 * is involved. Transfers are cut into calls of at most kMaxCall bytes, and WriteAt gathers small
 * pieces into one buffer first.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/random_access_file.h"

namespace brevlin::platform {

namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Splits the signed offset into the two 32-bit halves ReadFile and WriteFile take; 0x100000010
// gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

constexpr std::size_t kMaxCall = 0x40000000u;  // bytes handed to one ReadFile / WriteFile

bool WriteWhole(HANDLE h, const std::uint8_t* bytes, std::size_t size, std::int64_t& offset) {
  while (size > 0) {
    OVERLAPPED o = At(offset);
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kMaxCall));
    // A zero-byte success counts as failure, because the loop would otherwise never end; offset
    // moves by reference, so the caller's next write follows on.
    if (!::WriteFile(h, bytes, chunk, &written, &o) || written == 0) return false;
    bytes += written;
    size -= written;
    offset += written;
  }
  return true;
}

}  // namespace

bool RandomAccessFile::Open(const std::filesystem::path& file, FileAccess access) {
  Close();
  const DWORD rights = access == FileAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Create makes or truncates the file, the other modes need it to exist, and only Read opens
  // without write rights.
  const DWORD disposition = access == FileAccess::Create ? CREATE_ALWAYS : OPEN_EXISTING;
  // Folders do not open without FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE h = ::CreateFileW(file.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FHandle = reinterpret_cast<std::intptr_t>(h);
  return true;
}

std::int64_t RandomAccessFile::ReadAt(void* data, std::size_t size, std::int64_t offset) {
  if (!IsOpen()) return -1;
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED o = At(offset + static_cast<std::int64_t>(done));
    DWORD read = 0;
    const auto chunk = static_cast<DWORD>(std::min(size - done, kMaxCall));
    if (!::ReadFile(AsHandle(FHandle), bytes + done, chunk, &read, &o)) {
      // Reading past the end stops with what was gathered, so a short count, not -1, marks the end
      // of the file.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (read == 0) break;  // the end of the file
    done += read;
  }
  return static_cast<std::int64_t>(done);
}

bool RandomAccessFile::WriteAt(BytePieces pieces, std::int64_t offset) {
  if (!IsOpen()) return false;
  // No gathering write for ordinary files here: small pieces are joined in a staging
  // buffer so a part of many small images still costs few calls.
  constexpr std::size_t kStaging = 1 << 20;
  std::vector<std::uint8_t> staging;
  auto flushStaging = [&] {
    const bool ok = WriteWhole(AsHandle(FHandle), staging.data(), staging.size(), offset);
    staging.clear();
    return ok;
  };
  for (const auto& piece : pieces) {
    // A piece that would overflow the buffer first flushes what is staged, which keeps the order
    // on disk, and then goes straight to the file: with 1 MiB minus 10 bytes staged, a 20-byte
    // piece is written on its own.
    if (staging.size() + piece.size() <= kStaging) {
      if (staging.empty()) staging.reserve(kStaging);
      staging.insert(staging.end(), piece.begin(), piece.end());
      continue;
    }
    if (!flushStaging() || !WriteWhole(AsHandle(FHandle), piece.data(), piece.size(), offset)) return false;
  }
  return flushStaging();
}

std::int64_t RandomAccessFile::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !::GetFileSizeEx(AsHandle(FHandle), &size)) return -1;
  return size.QuadPart;
}

void RandomAccessFile::Close() {
  if (!IsOpen()) return;
  ::CloseHandle(AsHandle(std::exchange(FHandle, kClosed)));
}

}  // namespace brevlin::platform
