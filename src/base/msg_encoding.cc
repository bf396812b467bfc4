/*
 * Carries out the 6-bit codec and the header, text and record routines built on it. Every byte is
 * XORed with a fixed mask. Each three whitened bytes become four characters shifted up by a fixed
 * base. Whole groups go to the vector kernels first, and the scalar loops finish the rest. Buffers
 * are sized from the length helpers plus one terminator, then shrunk to the count returned.
 */
#include "base/msg_encoding.h"

#include "base/msg_encoding_x86.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brevlin {
namespace {

constexpr std::uint8_t kXor = 0x57;
constexpr std::uint8_t kBase = 0x3C;

// The character that carries bits 7-4 and 1-0 of a whitened byte.
inline char Lead(std::uint8_t y) { return static_cast<char>((((y >> 2) & 0x3C) | (y & 0x03)) + kBase); }

// The byte rebuilt from its lead value k and the two bits (3-2) it lost to the carry.
inline std::uint8_t Rebuild(std::uint8_t k, std::uint8_t bits32) {
  return static_cast<std::uint8_t>((((k << 2) & 0xF0) | bits32 | (k & 0x03)) ^ kXor);
}

// No character is checked, so one below the base wraps around to a large value.
inline std::uint8_t Value(char c) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - kBase); }

void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t GetLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::vector<std::uint8_t> DecodeAll(std::string_view text) {
  // The extra byte takes SixBitDecode's terminating zero; the resize then drops it.
  std::vector<std::uint8_t> out(SixBitDecodedLength(text.size()) + 1);
  out.resize(SixBitDecode(text.data(), text.size(), out.data()));
  return out;
}

}  // namespace

std::size_t SixBitEncode(const std::uint8_t* src, std::size_t len, char* dest) {
  if (src == nullptr || len == 0) return 0;
  std::size_t whole = len - len % 3;
  // The vector kernels cover a prefix of whole groups, and the scalar loop resumes at group
  // `fast`.
  std::size_t fast = detail::SixBitEncodeGroupsFast(src, len / 3, dest);
  char* out = dest + fast * 4;
  for (std::size_t i = fast * 3; i < whole; i += 3) {
    std::uint8_t y1 = src[i] ^ kXor;
    std::uint8_t y2 = src[i + 1] ^ kXor;
    std::uint8_t y3 = src[i + 2] ^ kXor;
    out[0] = Lead(y1);
    out[1] = Lead(y2);
    // The third character carries y3's low six bits.
    out[2] = static_cast<char>((y3 & 0x3F) + kBase);
    // The fourth character gathers the carries: y3 bits 7-6 go to bits 5-4, y1 bits 3-2 stay at
    // 3-2, and y2 bits 3-2 go to 1-0. The largest value, 0x3F + 0x3C, is "{".
    out[3] = static_cast<char>((((y3 >> 2) & 0x30) | (y1 & 0x0C) | ((y2 >> 2) & 0x03)) + kBase);
    out += 4;
  }
  if (len % 3 == 1) {
    std::uint8_t y1 = src[whole] ^ kXor;
    out[0] = Lead(y1);
    // One leftover byte keeps only its y1 carry. For example, byte 0x00 whitens to 0x57, giving
    // lead 0x17 and carry 1, so the output is "S=".
    out[1] = static_cast<char>(((y1 >> 2) & 0x03) + kBase);
    out += 2;
  } else if (len % 3 == 2) {
    std::uint8_t y1 = src[whole] ^ kXor;
    std::uint8_t y2 = src[whole + 1] ^ kXor;
    out[0] = Lead(y1);
    out[1] = Lead(y2);
    // Two leftover bytes use the fourth-character layout without y3's bits.
    out[2] = static_cast<char>(((y1 & 0x0C) | ((y2 >> 2) & 0x03)) + kBase);
    out += 3;
  }
  *out = '\0';
  return static_cast<std::size_t>(out - dest);
}

std::size_t SixBitDecode(const char* src, std::size_t len, std::uint8_t* dest) {
  if (src == nullptr || len == 0) return 0;
  std::size_t whole = len - len % 4;
  std::size_t fast = detail::SixBitDecodeGroupsFast(src, len / 4, dest);
  std::uint8_t* out = dest + fast * 3;
  for (std::size_t i = fast * 4; i < whole; i += 4) {
    std::uint8_t k1 = Value(src[i]);
    std::uint8_t k2 = Value(src[i + 1]);
    std::uint8_t k3 = Value(src[i + 2]);
    std::uint8_t k4 = Value(src[i + 3]);
    // Bits 3-2 of k4 restore y1's bits 3-2, and bits 1-0 of k4, shifted up, restore y2's. In the
    // tail example, "S=" gives k 0x17 and 1, which rebuilds to 0x57 and XORs back to 0x00.
    out[0] = Rebuild(k1, k4 & 0x0C);
    out[1] = Rebuild(k2, (k4 << 2) & 0x0C);
    // Bits 5-4 of k4 become bits 7-6 of the third byte.
    out[2] = static_cast<std::uint8_t>((k3 | ((k4 << 2) & 0xC0)) ^ kXor);
    out += 3;
  }
  // A remainder of one character (len % 4 == 1) matches neither branch and is dropped.
  if (len % 4 == 2) {
    std::uint8_t t1 = Value(src[whole]);
    std::uint8_t t2 = Value(src[whole + 1]);
    *out++ = Rebuild(t1, (t2 << 2) & 0x0C);
  } else if (len % 4 == 3) {
    std::uint8_t t1 = Value(src[whole]);
    std::uint8_t t2 = Value(src[whole + 1]);
    std::uint8_t t3 = Value(src[whole + 2]);
    *out++ = Rebuild(t1, t3 & 0x0C);
    *out++ = Rebuild(t2, (t3 << 2) & 0x0C);
  }
  *out = 0;
  return static_cast<std::size_t>(out - dest);
}

TMsgHeader MakeMsgHeader(std::uint16_t MsgId, std::int32_t Status, std::uint16_t Arg1, std::uint16_t Arg2,
                         std::uint16_t Arg3) {
  // The parameters list MsgId before Status, but the struct stores Status first.
  return TMsgHeader{Status, MsgId, Arg1, Arg2, Arg3};
}

std::string EncodeMsgHeader(const TMsgHeader& header) {
  std::uint8_t bytes[kMsgHeaderSize];
  // Status is written as a plain 4-byte little-endian value, low half first; a negative value
  // passes through as two's complement.
  auto status = static_cast<std::uint32_t>(header.Status);
  PutLe16(bytes, static_cast<std::uint16_t>(status));
  PutLe16(bytes + 2, static_cast<std::uint16_t>(status >> 16));
  PutLe16(bytes + 4, header.MsgId);
  PutLe16(bytes + 6, header.Arg1);
  PutLe16(bytes + 8, header.Arg2);
  PutLe16(bytes + 10, header.Arg3);
  // The 12 header bytes encode to 16 characters.
  return EncodeMsgRecord(bytes, sizeof bytes);
}

TMsgHeader DecodeMsgHeader(std::string_view text) {
  std::uint8_t bytes[kMsgHeaderSize] = {};
  // An empty text leaves every field zero. A short text is zero-filled by DecodeMsgRecord.
  if (!text.empty()) DecodeMsgRecord(text, bytes, sizeof bytes);
  TMsgHeader header;
  header.Status = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe16(bytes)) |
                                            (static_cast<std::uint32_t>(GetLe16(bytes + 2)) << 16));
  header.MsgId = GetLe16(bytes + 4);
  header.Arg1 = GetLe16(bytes + 6);
  header.Arg2 = GetLe16(bytes + 8);
  header.Arg3 = GetLe16(bytes + 10);
  return header;
}

std::string EncodeMsgText(std::string_view text) { return EncodeMsgRecord(text.data(), text.size()); }

std::string DecodeMsgText(std::string_view text) {
  if (text.empty()) return {};
  std::vector<std::uint8_t> bytes = DecodeAll(text);
  // Without a zero byte the whole decode is kept; DecodeAll has already dropped the terminator.
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::string EncodeMsgRecord(const void* buf, std::size_t size) {
  if (buf == nullptr || size == 0) return {};
  // The extra character is room for SixBitEncode's terminator, which the resize removes.
  std::string out(SixBitEncodedLength(size) + 1, '\0');
  out.resize(SixBitEncode(static_cast<const std::uint8_t*>(buf), size, out.data()));
  return out;
}

void DecodeMsgRecord(std::string_view text, void* buf, std::size_t size) {
  if (text.empty()) return;
  std::vector<std::uint8_t> bytes = DecodeAll(text);
  // Decoded bytes beyond `size` are ignored, and a short decode is padded with zeros.
  std::size_t n = std::min(size, bytes.size());
  auto* dest = static_cast<std::uint8_t*>(buf);
  std::memcpy(dest, bytes.data(), n);
  std::memset(dest + n, 0, size - n);
}

}  // namespace brevlin
