/*
 * Implements TStream's shared helpers plus memory and file streams that keep their place in
 * FPosition. TFileStream collects consecutive small writes in FPending, starting at file offset
 * FPendingAt. It hands them to the RandomAccessFile in one positioned write when a non-adjacent
 * write, a large write, a read, Flush or the destructor needs them out. Every write to the file
 * goes through HandOver, which empties the buffer, and Size and Read account for bytes still
 * pending.
 */
#include "imagelib/stream.h"

#include <algorithm>
#include <cstring>

#include "imagelib/path_names.h"

namespace brevlin {

namespace {
// Writes below this size wait in the file stream's buffer for the ones that follow.
constexpr std::size_t kWriteBuffer = 1 << 16;

std::span<const std::uint8_t> BytesOf(const void* Buffer, std::size_t Count) {
  return {static_cast<const std::uint8_t*>(Buffer), Count};
}
}  // namespace

// Only negative positions are refused; a position beyond the end is left to Read, which returns 0,
// and to Write, which extends.
void TStream::Seek(std::int64_t Position) {
  if (Position < 0) throw EStreamError("Stream seek error");
  FPosition = Position;
}

void TStream::ReadBuffer(void* Buffer, std::size_t Count) {
  if (Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::WritePieces(platform::BytePieces Pieces) {
  for (const auto& piece : Pieces) Write(piece.data(), piece.size());
}

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
  const auto size = static_cast<std::int64_t>(FData.size());
  if (FPosition >= size) return 0;
  // Count is capped at the bytes left after the position, so a read at the end returns 0 and a
  // short read returns what remains.
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(Count), size - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += static_cast<std::int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* Buffer, std::size_t Count) {
  // Writing beyond the end grows the buffer and resize zero-fills the gap; e.g. size 10, position
  // 20 and Count 4 give size 24.
  const auto end = static_cast<std::size_t>(FPosition) + Count;
  if (end > FData.size()) FData.resize(end);
  // The Count check keeps memcpy away from an empty Buffer, which may be null.
  if (Count > 0) std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition = static_cast<std::int64_t>(end);
}

TFileStream::TFileStream(const std::filesystem::path& Path, TFileMode Mode) : FPath(Path) {
  if (!FFile.Open(Path, Mode)) throw EStreamError("Cannot open file \"" + PathToUtf8(Path) + "\"");
}

TFileStream::~TFileStream() {
  try {
    Flush();
  } catch (const EStreamError&) {
    // Nobody to tell: a writer that cares has flushed already.
  }
}

std::size_t TFileStream::Read(void* Buffer, std::size_t Count) {
  if (Count == 0) return 0;
  // Read goes straight to the file at FPosition, so pending bytes must reach it first or a read of
  // them would see the old contents.
  Flush();  // the bytes asked for may still be in the buffer
  const std::int64_t n = FFile.ReadAt(Buffer, Count, FPosition);
  if (n < 0) throw EStreamError("Stream read error in \"" + PathToUtf8(FPath) + "\"");
  FPosition += n;
  return static_cast<std::size_t>(n);
}

void TFileStream::Write(const void* Buffer, std::size_t Count) {
  if (Count == 0) return;
  const auto bytes = BytesOf(Buffer, Count);
  // follows means this write continues the buffered run exactly; a write elsewhere starts a new
  // run after the old one is flushed.
  const bool follows = !FPending.empty() && PendingEnd() == FPosition;
  // With the 64 KiB buffer, 60000 bytes pending plus a following write of 6000 exceed 65536, so
  // the run and the new bytes go out together through WriteThrough; a non-following write of 65536
  // bytes or more is never buffered.
  if (follows ? FPending.size() + Count > kWriteBuffer : Count >= kWriteBuffer) {
    const std::span<const std::uint8_t> piece[] = {bytes};
    WriteThrough(piece);
    return;
  }
  if (!follows) {
    Flush();
    FPendingAt = FPosition;
  }
  FPending.insert(FPending.end(), bytes.begin(), bytes.end());
  FPosition += static_cast<std::int64_t>(Count);
}

void TFileStream::WritePieces(platform::BytePieces Pieces) { WriteThrough(Pieces); }

void TFileStream::WriteThrough(platform::BytePieces Pieces) {
  std::vector<std::span<const std::uint8_t>> all;
  std::int64_t at = FPosition;
  // When the pieces continue the buffered run, one WriteAt at FPendingAt covers both; otherwise
  // the run is flushed first at its own offset.
  if (!FPending.empty() && PendingEnd() == FPosition) {
    // The buffered run goes along in the same call.
    all.reserve(Pieces.size() + 1);
    all.emplace_back(FPending);
    at = FPendingAt;
  } else {
    Flush();
    all.reserve(Pieces.size());
  }
  std::int64_t count = 0;
  for (const auto& piece : Pieces) {
    all.push_back(piece);
    count += static_cast<std::int64_t>(piece.size());
  }
  HandOver(all, at);
  // Only the new pieces advance FPosition, because the buffered bytes were counted when they were
  // buffered.
  FPosition += count;
}

void TFileStream::HandOver(platform::BytePieces Pieces, std::int64_t At) {
  const bool ok = FFile.WriteAt(Pieces, At);
  FPending.clear();  // part of it may have reached the file; none of it is kept twice
  if (!ok) throw EStreamError("Stream write error in \"" + PathToUtf8(FPath) + "\"");
}

std::int64_t TFileStream::Size() {
  const std::int64_t size = FFile.Size();
  if (size < 0) throw EStreamError("Cannot read the size of \"" + PathToUtf8(FPath) + "\"");
  // Pending bytes past the file's end already count toward the size, so Size reflects everything
  // written so far.
  return FPending.empty() ? size : std::max(size, PendingEnd());
}

void TFileStream::Flush() {
  if (FPending.empty()) return;
  const std::span<const std::uint8_t> piece[] = {FPending};
  HandOver(piece, FPendingAt);
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& Path) {
  TFileStream file(Path, TFileMode::Read);
  // The buffer is sized from the file size read at opening; ReadBuffer throws when fewer bytes
  // arrive, e.g. when the file has shrunk in between.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Size()));
  file.ReadBuffer(data.data(), data.size());
  return data;
}

void WriteWholeFile(const std::filesystem::path& Path, std::span<const std::uint8_t> Data) {
  TFileStream file(Path, TFileMode::Create);
  file.Write(Data.data(), Data.size());
  file.Flush();
}

}  // namespace brevlin
