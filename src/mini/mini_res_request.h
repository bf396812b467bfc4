// The two messages of the local resource server, 213 bytes each, and their framing.
//
// A message on the wire is "#", the 6-bit text of the 213-byte record (always 284
// characters), then "!": 286 bytes.
//
// Request, game client to launcher (little-endian, packed):
//   0    1  _Type      0 image part, 1 file, 2 sound, 3 reload report
//   1    1  Important  urgent request
//   2  201  FileName   length byte + up to 200 8-bit (code page 936) characters
//   203  4  Index      image index (image-part requests)
//   207  2  FailCount  failed download attempts (the launcher counts them)
//   209  4  Data       meaningless on the wire; on receipt the connection's number
// Notice, launcher to every game client:
//   0    4  IDent      notice number
//   4  201  FileName   length byte + up to 200 characters, empty when the notice names none
//   205  8  zero
//
// Inside the program names are UTF-8; they are converted at this boundary, where a
// request's name also gets its look-up key (res_name.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/frame.h"
#include "base/msg_encoding.h"
#include "mini/res_name.h"

namespace brevlin {

inline constexpr std::size_t kMiniResRecordSize = 213;
inline constexpr std::size_t kMiniResEncodedSize = SixBitEncodedLength(kMiniResRecordSize);  // 284
inline constexpr std::size_t kMiniResFramedSize = kMiniResEncodedSize + 2;                   // 286
// Room of the name field, in 8-bit characters.
inline constexpr std::size_t kMiniResNameRoom = 200;

enum TMiniResRequestType : std::uint8_t {
  rqImagePart = 0,
  rqFile = 1,
  rqSound = 2,
  rqReloaded = 3,
};

// Notices the launcher sends.
inline constexpr std::int32_t kNoticeFileSaved = 10005;
inline constexpr std::int32_t kNoticeLibraryMerged = 10006;
inline constexpr std::int32_t kNoticeLauncherClosing = 10020;

struct TMiniResRequest {
  std::uint8_t _Type = 0;
  bool Important = false;
  TResName FileName;  // UTF-8, with its look-up key
  std::int32_t Index = 0;
  std::uint16_t FailCount = 0;
  std::uint32_t Data = 0;  // the number of the connection the request came from
};

struct TMiniResNotify {
  std::int32_t IDent = 0;
  std::string FileName;  // UTF-8
};

using TMiniResRecord = std::array<std::uint8_t, kMiniResRecordSize>;

// The 8-bit form of a UTF-8 name and back (plain ASCII passes unconverted).
std::string MiniNameToAnsi(std::string_view Utf8);
std::string MiniNameFromAnsi(std::string_view Ansi);

// Names longer than the room are cut to 200 8-bit characters.
TMiniResRecord EncodeRequest(const TMiniResRequest& Request);
TMiniResRequest DecodeRequest(const TMiniResRecord& Record);
TMiniResRecord EncodeNotify(const TMiniResNotify& Notify);
TMiniResNotify DecodeNotify(const TMiniResRecord& Record);

// "#" + the 284-character text + "!".
std::string FrameRecord(const TMiniResRecord& Record);

// Takes every complete message out of a connection's unconsumed input, in order, and
// hands each decoded record to OnRecord. Text before a "#" is discarded. A body that is
// not exactly 284 characters long (also an empty one) is dropped and ends this call;
// whatever follows it waits in Buffer for the next call. A start without its "!" stays
// in Buffer, within the kMaxPendingInput rule of the gate link.
void TakeRecords(std::string& Buffer, const std::function<void(const TMiniResRecord&)>& OnRecord);

}  // namespace brevlin
