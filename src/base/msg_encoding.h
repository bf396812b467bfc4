// The 6-bit encoding of the login-gate and local-server links: three bytes become four
// printable characters "<" (0x3C) .. "{" (0x7B), so the frame marks "#" and "!" never
// appear inside a message. Also the 12-byte message header and the header, text and
// record routines built on it. All texts here are 8-bit byte strings (code page 936).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brevlin {

// Characters SixBitEncode writes for n bytes (without the terminating zero).
constexpr std::size_t SixBitEncodedLength(std::size_t n) {
  return 4 * (n / 3) + (n % 3 == 1 ? 2 : 0) + (n % 3 == 2 ? 3 : 0);
}

// Bytes SixBitDecode writes for n characters (without the terminating zero).
constexpr std::size_t SixBitDecodedLength(std::size_t n) {
  return 3 * (n / 4) + (n % 4 == 2 ? 1 : 0) + (n % 4 == 3 ? 2 : 0);
}

// Encodes len bytes; dest must hold SixBitEncodedLength(len) + 1 characters. Writes a
// zero after the characters and returns their number. Empty or absent input: 0,
// nothing written.
std::size_t SixBitEncode(const std::uint8_t* src, std::size_t len, char* dest);

// Decodes len characters, a final group of two or three characters included (a final
// single character is ignored); dest must hold SixBitDecodedLength(len) + 1 bytes.
// Writes a zero after the bytes and returns their number. No character is rejected.
std::size_t SixBitDecode(const char* src, std::size_t len, std::uint8_t* dest);

// The header that leads every login-gate message; 12 bytes little-endian on the wire.
struct TMsgHeader {
  std::int32_t Status = 0;
  std::uint16_t MsgId = 0;
  std::uint16_t Arg1 = 0;
  std::uint16_t Arg2 = 0;
  std::uint16_t Arg3 = 0;

  friend bool operator==(const TMsgHeader&, const TMsgHeader&) = default;
};

inline constexpr std::size_t kMsgHeaderSize = 12;
inline constexpr std::size_t kEncodedMsgHeaderSize = SixBitEncodedLength(kMsgHeaderSize);  // 16

TMsgHeader MakeMsgHeader(std::uint16_t MsgId, std::int32_t Status, std::uint16_t Arg1, std::uint16_t Arg2,
                         std::uint16_t Arg3);

// The 16-character text of a header.
std::string EncodeMsgHeader(const TMsgHeader& header);

// An empty text gives an all-zero header; otherwise the first 12 decoded bytes (a text
// that decodes to fewer leaves the missing fields zero).
TMsgHeader DecodeMsgHeader(std::string_view text);

std::string EncodeMsgText(std::string_view text);

// The decoded bytes up to the first zero byte.
std::string DecodeMsgText(std::string_view text);

// The encoding of `size` bytes at buf; an absent buffer or size 0 gives "".
std::string EncodeMsgRecord(const void* buf, std::size_t size);

// Writes exactly `size` bytes to buf: the decoded bytes, and zeros where the text is too
// short to fill the record. An empty text leaves buf untouched.
void DecodeMsgRecord(std::string_view text, void* buf, std::size_t size);

}  // namespace brevlin
