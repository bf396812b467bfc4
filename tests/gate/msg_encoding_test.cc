/*
 * Checks the six-bit text codec and the message header, text and record helpers built on it.
 * Encoded output is compared with fixed strings, with a length rule and with a byte-at-a-time
 * reference encoder, then sent back through the decoder at every length up to a bound. The header,
 * text and record tests cover field order, short or empty input, and zero filling of the target
 * buffer.
 */
#include "base/msg_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace brevlin {
namespace {

std::string Encode(std::string_view bytes) { return EncodeMsgText(bytes); }

std::string Decode(std::string_view text) {
  // The extra byte is filled with 0xEE in advance so the check below can tell a written zero
  // terminator from memory the decoder never touched.
  std::vector<std::uint8_t> out(SixBitDecodedLength(text.size()) + 1, 0xEE);
  std::size_t n = SixBitDecode(text.data(), text.size(), out.data());
  if (!text.empty()) {
    EXPECT_EQ(out[n], 0) << "decoder must terminate with a zero byte";
  }
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(SixBit, WorkedExamples) {
  EXPECT_EQ(Encode("abc"), "JIpA");
  EXPECT_EQ(Decode("JIpA"), "abc");
  // Traced through ReferenceEncode: the byte XORed with 0x57 is 0, so the first character is 0 +
  // 0x3C and the carry stays 0; the flush after the partial group emits another 0x3C, giving "<<".
  EXPECT_EQ(Encode(std::string(1, '\x57')), "<<");
  EXPECT_EQ(Encode("a").size(), 2u);
  EXPECT_EQ(Encode("ab").size(), 3u);
  EXPECT_EQ(Decode(Encode("a")), "a");
  EXPECT_EQ(Decode(Encode("ab")), "ab");
}

TEST(SixBit, LengthsFollowTheGroupRule) {
  struct Case {
    std::size_t bytes, chars;
  };
  // Every 3 bytes make 4 characters, and a leftover of r bytes adds r + 1, so 257 bytes give 85 ×
  // 4 + 3 = 343 and 4 bytes give 4 + 2 = 6.
  for (Case c : {Case{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {12, 16}, {213, 284}, {257, 343}}) {
    std::string in(c.bytes, 'x');
    EXPECT_EQ(Encode(in).size(), c.chars) << c.bytes << " bytes";
    EXPECT_EQ(SixBitEncodedLength(c.bytes), c.chars);
  }
}

TEST(SixBit, EncodeWritesTerminatorAndNothingForEmptyInput) {
  char out[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  // A null source yields 0 characters whatever length is passed.
  EXPECT_EQ(SixBitEncode(nullptr, 5, out), 0u);
  const std::uint8_t three[3] = {0, 0, 0};
  EXPECT_EQ(SixBitEncode(three, 0, out), 0u);
  EXPECT_EQ(out[0], 'z') << "empty input writes nothing";
  EXPECT_EQ(SixBitEncode(three, 3, out), 4u);
  EXPECT_EQ(out[4], '\0');
}

TEST(SixBit, EveryCharacterIsPrintableAndNeverAFrameMark) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  std::string text(SixBitEncodedLength(all.size()) + 1, '\0');
  text.resize(SixBitEncode(all.data(), all.size(), text.data()));
  for (char c : text) {
    // Each character is a 6-bit value plus 0x3C, so it lies in 0x3C..0x7B, above both frame marks
    // "!" and "#".
    EXPECT_GE(c, 0x3C);
    EXPECT_LE(c, 0x7B);
  }
}

// The encoder as a byte-at-a-time state machine (phase 2, 4, 6 and a carry), the form
// the peers were written from; the fast group kernels must agree with it exactly.
std::string ReferenceEncode(std::string_view in) {
  std::string out;
  // Phases 2 and 4 each emit the byte's high nibble and low two bits and shift its middle two bits
  // onto the carry; phase 6 emits the low six bits, adds the top two bits at bits 5..4, and sends
  // the carry as the group's fourth character.
  int phase = 2;
  std::uint8_t carry = 0;
  for (char ch : in) {
    std::uint8_t y = static_cast<std::uint8_t>(ch) ^ 0x57;
    if (phase == 6) {
      out += static_cast<char>((y & 0x3F) + 0x3C);
      carry |= (y >> 2) & 0x30;
      out += static_cast<char>(carry + 0x3C);
      carry = 0;
    } else {
      out += static_cast<char>((((y >> 2) & 0x3C) | (y & 0x03)) + 0x3C);
      carry = static_cast<std::uint8_t>((carry << 2) | ((y >> 2) & 0x03));
    }
    phase = phase % 6 + 2;
  }
  // A partial group flushes its carry as one extra character, which is where the r + 1 in the
  // length rule comes from.
  if (phase != 2) out += static_cast<char>(carry + 0x3C);
  return out;
}

TEST(SixBit, AgreesWithTheByteAtATimeEncoderAtEveryLength) {
  std::mt19937 rng(7);
  for (std::size_t len = 0; len < 400; ++len) {
    std::string in(len, '\0');
    for (auto& c : in) c = static_cast<char>(rng());
    ASSERT_EQ(Encode(in), ReferenceEncode(in)) << "length " << len;
  }
}

TEST(SixBit, RoundTripsRandomDataOfEveryLength) {
  std::mt19937 rng(42);
  for (std::size_t len = 0; len < 300; ++len) {
    std::string in(len, '\0');
    for (auto& c : in) c = static_cast<char>(rng());
    ASSERT_EQ(Decode(Encode(in)), in) << "length " << len;
  }
}

TEST(SixBit, DecodeIgnoresALoneTrailingCharacterAndAcceptsAnyByte) {
  // Five characters decode to three bytes, because the lone "Q" holds only six bits.
  std::string text = Encode("abc") + "Q";
  EXPECT_EQ(Decode(text), "abc");
  // Bytes outside the alphabet are taken modulo 256, not rejected.
  EXPECT_EQ(Decode("\x01\xff#!").size(), 3u);
}

TEST(MsgHeader, EncodesTheWorkedExample) {
  TMsgHeader h = MakeMsgHeader(2003, 0, 0, 0, 0);
  EXPECT_EQ(EncodeMsgHeader(h), "SSSQS\\LQSSSQSSSQ");
}

TEST(MsgHeader, RoundTripsEveryFieldLittleEndian) {
  TMsgHeader h = MakeMsgHeader(509, -3, 1, 0xFFFF, 0x1234);
  std::string text = EncodeMsgHeader(h);
  ASSERT_EQ(text.size(), kEncodedMsgHeaderSize);
  EXPECT_EQ(DecodeMsgHeader(text), h);

  // Decoding the header text as a raw 12-byte record shows the layout: a 4-byte status at offset
  // 0, so -3 gives 0xFD through 0xFF, and the message id at offset 4.
  std::uint8_t bytes[12];
  DecodeMsgRecord(text, bytes, sizeof bytes);
  EXPECT_EQ(bytes[0], 0xFD);  // -3 little-endian
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[4], 509 & 0xFF);
  EXPECT_EQ(bytes[5], 509 >> 8);
}

TEST(MsgHeader, EmptyOrShortTextGivesZeros) {
  EXPECT_EQ(DecodeMsgHeader(""), TMsgHeader{});
  // Eight characters decode to six bytes, which is enough for the status and the message id; the
  // later fields stay 0.
  TMsgHeader partial = DecodeMsgHeader(EncodeMsgHeader(MakeMsgHeader(7, 9, 0, 0, 0)).substr(0, 8));
  EXPECT_EQ(partial.Status, 9);
  EXPECT_EQ(partial.MsgId, 7);
  EXPECT_EQ(partial.Arg3, 0);
}

TEST(MsgText, StopsAtTheFirstZeroByte) {
  using namespace std::string_literals;
  // The bytes after the embedded zero do not survive the round trip.
  EXPECT_EQ(DecodeMsgText(EncodeMsgText("ab\0cd"s)), "ab");
  EXPECT_EQ(EncodeMsgText(""), "");
  EXPECT_EQ(DecodeMsgText(""), "");
  std::string gbk = "\xD5\xCB\xBA\xC5";  // two GBK characters
  EXPECT_EQ(DecodeMsgText(EncodeMsgText(gbk)), gbk);
}

TEST(MsgRecord, EmptyForAbsentBufferOrSizeZero) {
  std::uint8_t rec[4] = {1, 2, 3, 4};
  EXPECT_EQ(EncodeMsgRecord(nullptr, 4), "");
  EXPECT_EQ(EncodeMsgRecord(rec, 0), "");
}

TEST(MsgRecord, EncodesRecordsBeyondTheOldWorkingBuffer) {
  // Each byte is i*31 cut to 8 bits, so the data is not constant and a misplaced group would show
  // in the comparison.
  std::vector<std::uint8_t> big(250'000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
  std::string text = EncodeMsgRecord(big.data(), big.size());
  ASSERT_EQ(text.size(), SixBitEncodedLength(big.size()));
  std::vector<std::uint8_t> back(big.size());
  DecodeMsgRecord(text, back.data(), back.size());
  EXPECT_EQ(back, big);
}

TEST(MsgRecord, ShortTextZeroFillsAndEmptyTextLeavesBufferAlone) {
  std::uint8_t rec[8];
  std::fill(std::begin(rec), std::end(rec), 0xAA);
  // Empty text leaves the 0xAA bytes untouched, while "xyz" fills three bytes and zeroes the
  // remaining five.
  DecodeMsgRecord("", rec, sizeof rec);
  EXPECT_TRUE(std::all_of(std::begin(rec), std::end(rec), [](std::uint8_t b) { return b == 0xAA; }));

  DecodeMsgRecord(EncodeMsgText("xyz"), rec, sizeof rec);
  EXPECT_EQ(std::string(rec, rec + 3), "xyz");
  EXPECT_TRUE(std::all_of(rec + 3, rec + 8, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace brevlin
