// Reading and writing the parts of image library files that both the launcher and the
// operator tools need: the DATA header codec, index entries, image records and the
// extent of each image block.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagelib/formats.h"
#include "imagelib/stream.h"

namespace brevlin {

// The 96 characters that stand for a 72-byte header at the start of a DATA file.
using TEncodedDataHeader = std::array<std::uint8_t, kDataHeaderDiskSize>;

TEncodedDataHeader EncodeDataHeader(const TPackDataHeader& Header);
TPackDataHeader DecodeDataHeader(const TEncodedDataHeader& Encoded);

// Reads the encoded header at position 0 (EStreamError when fewer than 96 bytes).
TPackDataHeader ReadDataHeader(TStream& AStream);
// Encodes the header and writes it at position 0.
void WriteDataHeader(TStream& AStream, const TPackDataHeader& AHeader);

// Where the index of a DATA library starts: IndexOffSet, with 0 read as 72.
inline std::int64_t DataIndexOffset(const TPackDataHeader& h) { return h.IndexOffSet == 0 ? 72 : h.IndexOffSet; }

// Up to Count 32-bit entries from Offset on, as many as lie wholly inside the stream: an
// index cut short yields fewer entries, and callers read the missing ones as 0. Never
// allocates more than the stream holds.
std::vector<std::int32_t> ReadIndexEntries(TStream& AStream, std::int64_t Offset, std::int32_t Count);

// Size of the record of a DATA library with this XVersion on disk (14 plain, 22
// enciphered), 0 for versions this system does not know.
std::int64_t DataRecordDiskSize(std::uint16_t XVersion);

// Reads the record at Position when it is usable (Position > 0 and the record lies inside
// the file); deciphers enciphered records with RecordKey.
std::optional<TDataImageInfo> ReadDataRecord(TStream& AStream, std::int64_t Position, std::uint16_t XVersion,
                                             std::string_view RecordKey);

// Builds the on-disk record: plain, or enciphered under RecordKey when XVersion is 1.
std::vector<std::uint8_t> MakeDataRecord(const TDataImageInfo& Info, std::uint16_t XVersion,
                                         std::string_view RecordKey);

// The library format named by a path's extension (".wzl" / ".data", any letter case).
TWZLDATAFormat FormatOfPath(const std::filesystem::path& Path);
// The index file of a WZL library: the same path with the extension ".wzx".
std::filesystem::path WzxPathOf(const std::filesystem::path& WzlPath);

// An image library opened for reading whole image blocks (operator tools, tests).
class TLibraryFile {
 public:
  // Opens a ".wzl" (with its ".wzx") or ".data" library; throws std::runtime_error with a
  // one-line reason on anything unreadable.
  TLibraryFile(const std::filesystem::path& Path, std::string RecordKey);

  TWZLDATAFormat Format() const { return FFormat; }
  std::int32_t ImageCount() const { return FImageCount; }
  // Index entry of image Index (0 outside the index or beyond what the file holds).
  std::int32_t Entry(std::int32_t Index) const;
  // Length of image Index's block, 0 for absent and empty images; throws when the entry
  // points outside the file.
  std::int64_t BlockSize(std::int32_t Index);
  // The image's whole block (record and data), empty for absent and empty images.
  std::vector<std::uint8_t> Block(std::int32_t Index);
  const TPackDataHeader& DataHeader() const { return FDataHeader; }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::int64_t NextBoundary(std::int64_t Offset);

  std::filesystem::path FPath;
  std::string FRecordKey;
  TWZLDATAFormat FFormat = wNone;
  std::int32_t FImageCount = 0;
  std::vector<std::int32_t> FEntries;
  TPackDataHeader FDataHeader;
  std::unique_ptr<TFileStream> FData;
  std::int64_t FDataSize = 0;
  std::vector<std::int64_t> FBoundaries;  // sorted block starts and region ends
};

}  // namespace brevlin
