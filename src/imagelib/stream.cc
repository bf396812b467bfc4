#include "imagelib/stream.h"

#include <algorithm>
#include <cstring>

#include "imagelib/path_names.h"

namespace brevlin {

namespace {
constexpr std::int64_t kCopyPiece = 1 << 20;
}

void TStream::Seek(std::int64_t Position) {
  if (Position < 0) throw EStreamError("Stream seek error");
  FPosition = Position;
}

void TStream::ReadBuffer(void* Buffer, std::size_t Count) {
  if (Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count <= 0) return;
  if (auto* mem = dynamic_cast<TMemoryStream*>(&Source)) {
    // The bytes are in memory already: write them straight from there.
    auto rest = mem->Remaining();
    if (static_cast<std::int64_t>(rest.size()) < Count) throw EStreamError("Stream read error");
    for (std::int64_t done = 0; done < Count; done += kCopyPiece) {
      const auto piece = static_cast<std::size_t>(std::min(kCopyPiece, Count - done));
      Write(rest.data() + done, piece);
    }
    Source.Seek(Source.Position() + Count);
    return;
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kCopyPiece, Count)));
  while (Count > 0) {
    const auto piece =
        static_cast<std::size_t>(std::min<std::int64_t>(Count, static_cast<std::int64_t>(buffer.size())));
    Source.ReadBuffer(buffer.data(), piece);
    Write(buffer.data(), piece);
    Count -= static_cast<std::int64_t>(piece);
  }
}

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
  const auto size = static_cast<std::int64_t>(FData.size());
  if (FPosition >= size) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(Count), size - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += static_cast<std::int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* Buffer, std::size_t Count) {
  const auto end = static_cast<std::size_t>(FPosition) + Count;
  if (end > FData.size()) FData.resize(end);
  if (Count > 0) std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition = static_cast<std::int64_t>(end);
}

std::span<const std::uint8_t> TMemoryStream::Remaining() const {
  const auto pos = std::min<std::size_t>(static_cast<std::size_t>(FPosition), FData.size());
  return std::span<const std::uint8_t>(FData).subspan(pos);
}

TFileStream::TFileStream(const std::filesystem::path& Path, TFileMode Mode) : FPath(Path), FBuffer(1 << 16) {
  FFile.rdbuf()->pubsetbuf(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
  std::ios::openmode mode = std::ios::binary | std::ios::in;
  if (Mode == TFileMode::ReadWrite) mode |= std::ios::out;
  if (Mode == TFileMode::Create) mode |= std::ios::out | std::ios::trunc;
  FFile.open(Path, mode);
  if (!FFile.is_open()) throw EStreamError("Cannot open file \"" + PathToUtf8(Path) + "\"");
}

void TFileStream::PlaceFor(LastOp op) {
  // A file stream must be repositioned between reads and writes; seeking only when
  // needed keeps sequential writes in the buffer.
  if (FLast == op && FFilePos == FPosition) return;
  FFile.clear();
  if (op == LastOp::Read) {
    FFile.seekg(FPosition);
  } else {
    FFile.seekp(FPosition);
  }
  if (!FFile) throw EStreamError("Stream seek error in \"" + PathToUtf8(FPath) + "\"");
  FLast = op;
  FFilePos = FPosition;
}

std::size_t TFileStream::Read(void* Buffer, std::size_t Count) {
  if (Count == 0) return 0;
  PlaceFor(LastOp::Read);
  FFile.read(static_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
  const auto n = static_cast<std::size_t>(FFile.gcount());
  FFile.clear();
  FPosition += static_cast<std::int64_t>(n);
  FFilePos = n == Count ? FPosition : -1;
  return n;
}

void TFileStream::Write(const void* Buffer, std::size_t Count) {
  if (Count == 0) return;
  PlaceFor(LastOp::Write);
  FFile.write(static_cast<const char*>(Buffer), static_cast<std::streamsize>(Count));
  if (!FFile) {
    FFilePos = -1;
    throw EStreamError("Stream write error in \"" + PathToUtf8(FPath) + "\"");
  }
  FPosition += static_cast<std::int64_t>(Count);
  FFilePos = FPosition;
}

std::int64_t TFileStream::Size() {
  if (FLast == LastOp::Write) Flush();
  std::error_code ec;
  const auto size = std::filesystem::file_size(FPath, ec);
  if (ec) throw EStreamError("Cannot read the size of \"" + PathToUtf8(FPath) + "\"");
  return static_cast<std::int64_t>(size);
}

void TFileStream::Flush() {
  FFile.flush();
  if (!FFile) throw EStreamError("Stream write error in \"" + PathToUtf8(FPath) + "\"");
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& Path) {
  TFileStream file(Path, TFileMode::Read);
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
