// Byte layouts of the image library files. All integers are little-endian; title and
// password fields are length-prefixed 8-bit strings (one length byte, then the room).
//
//  WZL + WZX   .wzl: 64-byte TWZLImageHeader, then image blocks at the offsets that the
//              .wzx index names. .wzx: 48-byte header (bytes 44..47: entry count), then
//              one 32-bit entry per image at 48 + 4*i.
//  DATA        .data: bytes 0..95 hold the 72-byte TPackDataHeader encoded with
//              EncodeBuf6; image blocks (record + data) and the index (ImageCount entries
//              at IndexOffSet) follow.
//
// Index entries: an offset > 0 locates the image's block, 0 is an empty image and -1 an
// image not delivered yet (a library that the micro-client is still filling).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace brevlin {

inline constexpr std::int32_t kIndexAbsent = -1;
inline constexpr std::int32_t kIndexEmpty = 0;

#pragma pack(push, 1)

struct TWZLImageHeader {
  TShortString<43> Title;
  std::int32_t IndexCount = 0;
  std::int32_t ColorCount = 0;
  std::int32_t PaletteSize = 0;
  std::int32_t VerFlag = 0;
  std::int32_t VerFlag1 = 0;
};

// The older library kind, declared for completeness; nothing reads or writes it.
struct TWMImageHeader {
  TShortString<43> Title;
  std::int32_t ImageCount = 0;
  std::int32_t ColorCount = 0;
  std::int32_t PaletteSize = 0;
  std::int32_t VerFlag = 0;
};

struct TWZXIndexHeader {
  char Title[44] = {};  // written as zeros, never read
  std::int32_t IndexCount = 0;
};

struct TPackDataHeader {
  TShortString<43> Title;
  std::int32_t ImageCount = 0;
  std::int32_t IndexOffSet = 0;  // 0 reads as 72
  std::uint16_t XVersion = 0;    // 1: image records enciphered
  TShortString<17> Password;
};

// The per-image record of a DATA library, followed by DataLen bytes of image data.
struct TDataImageInfo {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t BitCount = 0;  // 8, 16, 24 or 32 bits per stored pixel
  std::int16_t OffsetX = 0;
  std::int16_t OffsetY = 0;
  std::uint32_t DataLen = 0;
  std::uint8_t ImageFormat = 0;  // 2: PNG stream; otherwise zlib stream of raw pixels
};

// The per-image record of a WZL block. The launcher copies WZL blocks unchanged and never
// reads this record; this layout is the one the operator tools write: the record is
// followed by DataLen bytes, a zlib stream of raw pixels as in DATA libraries.
struct TWZLImageInfo {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::int16_t OffsetX = 0;
  std::int16_t OffsetY = 0;
  std::uint8_t BitCount = 0;
  std::uint8_t Reserved[3] = {};
  std::uint32_t DataLen = 0;
};

// The per-image record of the older kind (layout of our choosing; never interpreted).
struct TWMImageInfo {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::int16_t OffsetX = 0;
  std::int16_t OffsetY = 0;
  std::uint32_t Reserved = 0;
  std::uint32_t DataLen = 0;
};

#pragma pack(pop)

static_assert(sizeof(TWZLImageHeader) == 64, "TWZLImageHeader");
static_assert(sizeof(TWMImageHeader) == 60, "TWMImageHeader");
static_assert(sizeof(TWZXIndexHeader) == 48, "TWZXIndexHeader");
static_assert(sizeof(TPackDataHeader) == 72, "TPackDataHeader");
static_assert(sizeof(TWMImageInfo) == 16, "TWMImageInfo");
static_assert(sizeof(TWZLImageInfo) == 16, "TWZLImageInfo");
static_assert(sizeof(TDataImageInfo) == 14, "TDataImageInfo 14");

inline constexpr std::int64_t kDataHeaderSize = 72;        // decoded header
inline constexpr std::int64_t kDataHeaderDiskSize = 96;    // its encoded form at the file start
inline constexpr std::int64_t kDataRecordSize = 14;        // plain record
inline constexpr std::int64_t kDataRecordCipherSize = 22;  // enciphered record
inline constexpr std::int64_t kWzxHeaderSize = 48;
inline constexpr std::int64_t kWzlHeaderSize = 64;

// The title of libraries that the micro-client creates.
inline constexpr std::string_view kMiniLibraryTitle = "TavoGameEngineMiniResource";

enum TWZLDATAFormat { wNone, wWZL, wDATA };

}  // namespace brevlin
