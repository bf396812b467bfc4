/*
 * Converts the two 213-byte messages of the local resource server between their program form, with
 * UTF-8 names, and packed wire structs with 8-bit names, and cuts framed text input into records.
 * Encoding zero-fills a struct, fills it, copies it into a record, and FrameRecord wraps that
 * record in "#...!". On input, TakeRecords peels complete frames off a connection's buffer, and
 * the Decode functions turn each record back into a request or notice.
 */
#include "mini/mini_res_request.h"

#include <algorithm>
#include <cstring>

#include "imagelib/formats.h"
#include "platform/codepage.h"

namespace brevlin {
namespace {

#pragma pack(push, 1)
struct TRequestWire {
  std::uint8_t _Type;
  std::uint8_t Important;
  TShortString<kMiniResNameRoom> FileName;
  std::int32_t Index;
  std::uint16_t FailCount;
  std::uint32_t Data;
};
struct TNotifyWire {
  std::int32_t IDent;
  TShortString<kMiniResNameRoom> FileName;
  std::uint8_t Reserved[8];
};
#pragma pack(pop)
// These checks hold the packed structs to the documented offsets, so any field change that shifts
// them stops the build.
static_assert(sizeof(TRequestWire) == kMiniResRecordSize);
static_assert(sizeof(TNotifyWire) == kMiniResRecordSize);
static_assert(offsetof(TRequestWire, Index) == 203 && offsetof(TRequestWire, Data) == 209);

// ASCII-only names skip the code page conversion in both directions.
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Copies the packed struct byte for byte, so the integer fields keep the host's byte order.
template <typename Wire>
TMiniResRecord ToRecord(const Wire& wire) {
  TMiniResRecord record;
  std::memcpy(record.data(), &wire, record.size());
  return record;
}

template <typename Wire>
Wire FromRecord(const TMiniResRecord& record) {
  Wire wire;
  std::memcpy(&wire, record.data(), record.size());
  return wire;
}

}  // namespace

std::string MiniNameToAnsi(std::string_view Utf8) {
  return IsAscii(Utf8) ? std::string(Utf8) : platform::Utf8ToAnsi(Utf8);
}

std::string MiniNameFromAnsi(std::string_view Ansi) {
  return IsAscii(Ansi) ? std::string(Ansi) : platform::AnsiToUtf8(Ansi);
}

TMiniResRecord EncodeRequest(const TMiniResRequest& Request) {
  // Value-initialising zeroes every byte, so name bytes past the length and any unset fields go
  // out as zero.
  TRequestWire wire{};
  wire._Type = Request._Type;
  wire.Important = Request.Important ? 1 : 0;
  wire.FileName.Assign(MiniNameToAnsi(Request.FileName.Text()));
  wire.Index = Request.Index;
  wire.FailCount = Request.FailCount;
  wire.Data = Request.Data;
  return ToRecord(wire);
}

TMiniResRequest DecodeRequest(const TMiniResRecord& Record) {
  const auto wire = FromRecord<TRequestWire>(Record);
  TMiniResRequest request;
  request._Type = wire._Type;
  request.Important = wire.Important != 0;
  // Building a TResName gives the decoded name its look-up key; Data is copied as it was sent.
  request.FileName = TResName(MiniNameFromAnsi(std::string(wire.FileName.View())));
  request.Index = wire.Index;
  request.FailCount = wire.FailCount;
  request.Data = wire.Data;
  return request;
}

TMiniResRecord EncodeNotify(const TMiniResNotify& Notify) {
  TNotifyWire wire{};
  wire.IDent = Notify.IDent;
  wire.FileName.Assign(MiniNameToAnsi(Notify.FileName));
  return ToRecord(wire);
}

TMiniResNotify DecodeNotify(const TMiniResRecord& Record) {
  const auto wire = FromRecord<TNotifyWire>(Record);
  return TMiniResNotify{wire.IDent, MiniNameFromAnsi(std::string(wire.FileName.View()))};
}

std::string FrameRecord(const TMiniResRecord& Record) {
  std::string framed;
  framed.reserve(kMiniResFramedSize);
  framed += '#';
  framed += EncodeMsgRecord(Record.data(), Record.size());
  framed += '!';
  return framed;
}

void TakeRecords(std::string& Buffer, const std::function<void(const TMiniResRecord&)>& OnRecord) {
  // A buffer without a "!" holds no complete message yet: it stays as it is.
  while (Buffer.find('!') != std::string::npos) {
    TFrameSplit split = TakeFrame(Buffer);
    Buffer = std::move(split.Rest);
    // The size check runs after Buffer has taken Rest, so a body of the wrong size is dropped
    // rather than tried again.
    if (split.Body.size() != kMiniResEncodedSize) break;
    TMiniResRecord record{};
    DecodeMsgRecord(split.Body, record.data(), record.size());
    OnRecord(record);
  }
  CapPendingInput(Buffer);
}

}  // namespace brevlin
