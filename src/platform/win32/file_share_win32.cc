/*
 * Opens a file on Windows for this process alone to append to, while others may still read it.
 * Open keeps the handle as a number in FHandle and writes the header into an empty file; Write
 * loops until every byte is out; Close releases the handle.
 */
#include <windows.h>

#include <utility>

#include "platform/file_share.h"

namespace brevlin::platform {
namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

bool SingleWriterFile::Open(const std::filesystem::path& file, std::string_view header) {
  Close();
  // Append-only access; sharing "read" only, so every other writer, inside this process
  // or outside, gets a sharing violation while we hold the file.
  HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) {
    ::CloseHandle(h);
    return false;
  }
  FHandle = reinterpret_cast<std::intptr_t>(h);
  // Only an empty file gets the header, so reopening an existing one appends after its contents
  // without a second header.
  if (size.QuadPart == 0 && !header.empty() && !Write(header.data(), header.size())) {
    Close();
    return false;
  }
  return true;
}

bool SingleWriterFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // Writes go in chunks of at most 1 GiB to fit WriteFile's 32-bit count: 3 GiB takes three
    // calls.
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(AsHandle(FHandle), bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

void SingleWriterFile::Close() {
  if (!IsOpen()) return;
  ::CloseHandle(AsHandle(std::exchange(FHandle, kClosed)));
}

}  // namespace brevlin::platform
