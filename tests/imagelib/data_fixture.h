// Hand-made DATA libraries for the reader tests: exact records and pixels, header fields
// chosen by the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "imagelib/formats.h"
#include "imagelib/library_file.h"
#include "imagelib/stream.h"

namespace brevlin::testing {

// Key passed both to MakeDataRecord and to the readers in the tests, so written and read records
// agree.
inline constexpr char kTestRecordKey[] = "record-key-of-the-tests";

// One image to write. Data is stored after the record exactly as given. Empty writes no block and
// leaves index entry 0.
struct TFixtureImage {
  std::uint16_t Width = 0, Height = 0;
  std::uint8_t BitCount = 32;
  std::int16_t OffsetX = 0, OffsetY = 0;
  std::uint8_t ImageFormat = 1;
  std::vector<std::uint8_t> Data;  // already packed (zlib or PNG)
  bool Empty = false;
};

inline TFixtureImage RawImage(std::uint16_t w, std::uint16_t h, std::uint8_t bits,
                              const std::vector<std::uint8_t>& raw) {
  TFixtureImage img;
  img.Width = w;
  img.Height = h;
  img.BitCount = bits;
  // The pixel bytes are zlib-compressed here, and ImageFormat keeps its default of 1.
  img.Data = ZlibCompress(raw);
  return img;
}

// Writes header (96 bytes), blocks from 96, index after the blocks. Returns the entries.
inline std::vector<std::int32_t> WriteDataLibrary(const std::filesystem::path& path,
                                                  const std::vector<TFixtureImage>& images, TPackDataHeader header,
                                                  std::string_view recordKey = kTestRecordKey) {
  TFileStream f(path, TFileMode::Create);
  std::vector<std::int32_t> entries;
  // Blocks begin right after the disk header's space, which WriteDataHeader fills at the end.
  f.Seek(kDataHeaderDiskSize);
  for (const auto& img : images) {
    if (img.Empty) {
      entries.push_back(0);
      continue;
    }
    TDataImageInfo info;
    info.Width = img.Width;
    info.Height = img.Height;
    info.BitCount = img.BitCount;
    info.OffsetX = img.OffsetX;
    info.OffsetY = img.OffsetY;
    info.DataLen = static_cast<std::uint32_t>(img.Data.size());
    info.ImageFormat = img.ImageFormat;
    // The record layout follows header.XVersion and is enciphered with recordKey; the offset it is
    // written at becomes the index entry.
    const auto record = MakeDataRecord(info, header.XVersion, recordKey);
    entries.push_back(static_cast<std::int32_t>(f.Position()));
    f.Write(record.data(), record.size());
    f.Write(img.Data.data(), img.Data.size());
  }
  // ImageCount always replaces the caller's value. An IndexOffSet of -1 puts the index right after
  // the last block, 0 writes it at byte 72, and any other value is used as given.
  header.ImageCount = static_cast<std::int32_t>(images.size());
  if (header.IndexOffSet == -1) header.IndexOffSet = static_cast<std::int32_t>(f.Position());
  f.Seek(header.IndexOffSet == 0 ? 72 : header.IndexOffSet);
  f.Write(entries.data(), entries.size() * 4);
  // The header is written last because it needs the final count and the index offset.
  WriteDataHeader(f, header);
  f.Flush();
  return entries;
}

}  // namespace brevlin::testing
