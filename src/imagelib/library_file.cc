/*
 * Reads and writes the on-disk parts of WZL and DATA libraries. A DATA header travels as 72 raw
 * bytes turned into 96 characters at the file start. Index entries are read only as far as the
 * file holds them. Records are 14 plain bytes, or 22 enciphered under RecordKey. TLibraryFile
 * loads the count and entries once, then collects a sorted list of region boundaries. BlockSize
 * takes a DATA block's length from its record, and any other block's length from the distance to
 * the next boundary; Block reads exactly those bytes.
 */
#include "imagelib/library_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/six_bit_buffer.h"
#include "base/text.h"
#include "crypto/cipher.h"
#include "imagelib/path_names.h"

namespace brevlin {

TEncodedDataHeader EncodeDataHeader(const TPackDataHeader& Header) {
  std::uint8_t raw[kDataHeaderSize];
  std::memcpy(raw, &Header, sizeof raw);
  // The buffer has room for one byte beyond the 96 characters; only the first 96 are copied out.
  char text[kDataHeaderDiskSize + 1];
  EncodeBuf6(std::span<const std::uint8_t>(raw, sizeof raw), text);
  TEncodedDataHeader out;
  std::memcpy(out.data(), text, out.size());
  return out;
}

TPackDataHeader DecodeDataHeader(const TEncodedDataHeader& Encoded) {
  // Zero-filled first, so any header bytes the decoder leaves untouched read as zero.
  std::uint8_t raw[kDataHeaderSize] = {};
  DecodeBuf6(std::string_view(reinterpret_cast<const char*>(Encoded.data()), Encoded.size()), raw);
  TPackDataHeader h;
  std::memcpy(&h, raw, sizeof h);
  return h;
}

TPackDataHeader ReadDataHeader(TStream& AStream) {
  TEncodedDataHeader encoded;
  // Seeks to 0 itself, so the header is found wherever the stream was left.
  AStream.Seek(0);
  AStream.ReadBuffer(encoded.data(), encoded.size());
  return DecodeDataHeader(encoded);
}

void WriteDataHeader(TStream& AStream, const TPackDataHeader& AHeader) {
  const auto encoded = EncodeDataHeader(AHeader);
  AStream.Seek(0);
  AStream.Write(encoded.data(), encoded.size());
}

std::vector<std::int32_t> ReadIndexEntries(TStream& AStream, std::int64_t Offset, std::int32_t Count) {
  std::vector<std::int32_t> entries;
  const std::int64_t size = AStream.Size();
  if (Count <= 0 || Offset < 0 || Offset >= size) return entries;
  // Clamps to whole entries inside the file: Count 10 at Offset 72 in a 100-byte file gives (100 -
  // 72) / 4 = 7 entries.
  const std::int64_t held = std::min<std::int64_t>(Count, (size - Offset) / 4);
  entries.resize(static_cast<std::size_t>(held));
  AStream.Seek(Offset);
  AStream.ReadBuffer(entries.data(), entries.size() * 4);
  return entries;
}

std::int64_t DataRecordDiskSize(std::uint16_t XVersion) {
  if (XVersion == 0) return kDataRecordSize;
  if (XVersion == 1) return kDataRecordCipherSize;
  // Unknown versions give 0, which ReadDataRecord treats as unusable and BlockSize answers by
  // falling back to boundaries.
  return 0;
}

std::optional<TDataImageInfo> ReadDataRecord(TStream& AStream, std::int64_t Position, std::uint16_t XVersion,
                                             std::string_view RecordKey) {
  const std::int64_t disk = DataRecordDiskSize(XVersion);
  // An empty (0) or absent (-1) entry, an unknown version or a record crossing the file end all
  // give nullopt instead of a read.
  if (Position <= 0 || disk == 0 || Position + disk > AStream.Size()) return std::nullopt;
  // Sized for the larger enciphered record, so either form fits.
  std::uint8_t raw[kDataRecordCipherSize];
  AStream.Seek(Position);
  AStream.ReadBuffer(raw, static_cast<std::size_t>(disk));
  TDataImageInfo info;
  if (XVersion == 1) {
    const Bytes plain = DecryptBuffer(std::span<const std::uint8_t>(raw, static_cast<std::size_t>(disk)), RecordKey);
    // Only the first 14 deciphered bytes become the record.
    std::memcpy(&info, plain.data(), sizeof info);
  } else {
    std::memcpy(&info, raw, sizeof info);
  }
  return info;
}

std::vector<std::uint8_t> MakeDataRecord(const TDataImageInfo& Info, std::uint16_t XVersion,
                                         std::string_view RecordKey) {
  std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(&Info), sizeof Info);
  if (XVersion == 1) return EncryptStream(plain, RecordKey);
  return {plain.begin(), plain.end()};
}

TWZLDATAFormat FormatOfPath(const std::filesystem::path& Path) {
  // The extension is upper-cased first, so ".Wzl" and ".DATA" match too; any other extension is
  // wNone.
  const std::string ext = UpperAscii(PathToUtf8(Path.extension()));
  if (ext == ".WZL") return wWZL;
  if (ext == ".DATA") return wDATA;
  return wNone;
}

std::filesystem::path WzxPathOf(const std::filesystem::path& WzlPath) {
  std::filesystem::path p = WzlPath;
  return p.replace_extension(".wzx");
}

TLibraryFile::TLibraryFile(const std::filesystem::path& Path, std::string RecordKey)
    : FPath(Path), FRecordKey(std::move(RecordKey)), FFormat(FormatOfPath(Path)) {
  const std::string name = PathToUtf8(Path);
  // The format comes from the extension alone, so an unknown one throws before any file is opened.
  if (FFormat == wNone) throw std::runtime_error(name + ": not an image library (.wzl or .data)");
  try {
    FData = std::make_unique<TFileStream>(Path, TFileMode::Read);
    FDataSize = FData->Size();
    std::int64_t indexStart = 0;
    std::int64_t indexEnd = 0;
    if (FFormat == wWZL) {
      if (FDataSize < kWzlHeaderSize) throw std::runtime_error(name + ": shorter than a WZL header");
      TFileStream wzx(WzxPathOf(Path), TFileMode::Read);
      if (wzx.Size() < kWzxHeaderSize)
        throw std::runtime_error(PathToUtf8(WzxPathOf(Path)) + ": shorter than a WZX header");
      // The entry count sits in bytes 44..47 of the .wzx header, and the entries follow from byte
      // 48.
      FImageCount = wzx.ReadValue<TWZXIndexHeader>().IndexCount;
      FEntries = ReadIndexEntries(wzx, kWzxHeaderSize, FImageCount);
    } else {
      if (FDataSize < kDataHeaderDiskSize) throw std::runtime_error(name + ": shorter than a DATA header");
      FDataHeader = ReadDataHeader(*FData);
      FImageCount = FDataHeader.ImageCount;
      indexStart = DataIndexOffset(FDataHeader);
      FEntries = ReadIndexEntries(*FData, indexStart, FImageCount);
      indexEnd = indexStart + 4 * static_cast<std::int64_t>(FEntries.size());
    }
    // A negative count has already produced no entries, since ReadIndexEntries returns nothing for
    // Count <= 0.
    if (FImageCount < 0) throw std::runtime_error(name + ": negative image count");
    // Block boundaries for the libraries whose blocks carry no length of their own: every
    // block start, the file end and the extent of the DATA header and index.
    FBoundaries.reserve(FEntries.size() + 3);
    for (std::int32_t e : FEntries) {
      if (e > 0) FBoundaries.push_back(e);
    }
    FBoundaries.push_back(FDataSize);
    if (FFormat == wDATA) {
      // Without the DATA header end and the index start and end, a block lying just before the
      // index would run on to the file end.
      FBoundaries.push_back(kDataHeaderDiskSize);
      FBoundaries.push_back(indexStart);
      FBoundaries.push_back(indexEnd);
    }
    std::sort(FBoundaries.begin(), FBoundaries.end());
  } catch (const EStreamError& e) {
    // Turns stream failures into std::runtime_error, so callers catch one kind of error.
    throw std::runtime_error(e.what());
  }
}

std::int32_t TLibraryFile::Entry(std::int32_t Index) const {
  // Entries that the file cut short read as 0, which is the same as an empty image.
  if (Index < 0 || static_cast<std::size_t>(Index) >= FEntries.size()) return 0;
  return FEntries[static_cast<std::size_t>(Index)];
}

std::int64_t TLibraryFile::NextBoundary(std::int64_t Offset) {
  // upper_bound skips boundaries equal to Offset. With blocks at 96 and 300, the index at 500 and
  // the file end at 532, the block at 300 ends at 500.
  auto it = std::upper_bound(FBoundaries.begin(), FBoundaries.end(), Offset);
  return it == FBoundaries.end() ? FDataSize : *it;
}

std::int64_t TLibraryFile::BlockSize(std::int32_t Index) {
  const std::int64_t p = Entry(Index);
  // Both 0 (empty) and -1 (absent) give an empty block.
  if (p <= 0) return 0;
  const std::string where = PathToUtf8(FPath) + ": image " + std::to_string(Index);
  if (p >= FDataSize) throw std::runtime_error(where + " lies beyond the end of the file");
  if (FFormat == wDATA && DataRecordDiskSize(FDataHeader.XVersion) != 0) {
    const auto info = ReadDataRecord(*FData, p, FDataHeader.XVersion, FRecordKey);
    // A known DATA version fixes the length from the record: XVersion 1 with DataLen 1000 gives 22
    // + 1000 = 1022; an unreadable record gives -1, which throws below.
    const std::int64_t size = info ? DataRecordDiskSize(FDataHeader.XVersion) + info->DataLen : -1;
    if (size < 0 || p + size > FDataSize) throw std::runtime_error(where + " runs past the end of the file");
    return size;
  }
  return NextBoundary(p) - p;
}

std::vector<std::uint8_t> TLibraryFile::Block(std::int32_t Index) {
  // BlockSize runs first, so a bad entry throws before anything is allocated or read.
  const std::int64_t size = BlockSize(Index);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
  if (size > 0) {
    FData->Seek(Entry(Index));
    FData->ReadBuffer(block.data(), block.size());
  }
  return block;
}

}  // namespace brevlin
