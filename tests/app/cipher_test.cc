/*
 * Pins the stream cipher, Base64, text and launch-record sealing, the key set and the six-bit
 * buffer codec to fixed behaviour. Stream ciphertext under a given IV is that IV followed by one
 * byte per plain byte, which the vector test checks directly. The other stream tests rely on round
 * trips, fresh IVs and error cases rather than fixed bytes.
 */
#include "crypto/cipher.h"
#include "base/base64.h"
#include "base/six_bit_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "crypto/keys.h"

namespace brevlin {
namespace {

// Lower-case hex, two digits per byte, as the vectors are written.
std::string Hex(std::span<const std::uint8_t> b) {
  std::string s;
  char buf[3];
  for (auto x : b) {
    std::snprintf(buf, sizeof buf, "%02x", x);
    s += buf;
  }
  return s;
}

Bytes Pattern(std::size_t n) {
  Bytes p(n);
  // Byte i is i*7 modulo 256, so index 37 is 259 mod 256 = 3 and the longer round trips wrap.
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7);
  return p;
}

constexpr Iv kTestIv = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(Cipher, MatchesTheReferenceVectors) {
  struct Vector {
    std::size_t n;
    const char* hex;
  };
  // The lengths sit below, at and just past eight and sixteen bytes.
  for (Vector v : {Vector{3, "8fe707"},
                   {8, "d5b256e69c99651e"},
                   {9, "17ab71e6d8c23b08d5"},
                   {16, "2f05585f3e326baed5b256e69c99651e"},
                   {17, "d5b256e69c99651e4895bd70e5734e842f"}}) {
    Bytes c = EncryptStream(Pattern(v.n), "Brevlin", kTestIv);
    ASSERT_EQ(c.size(), v.n + 8);
    EXPECT_EQ(Hex({c.data(), 8}), "0102030405060708") << "the IV leads";
    EXPECT_EQ(Hex({c.data() + 8, v.n}), v.hex) << "n = " << v.n;
    EXPECT_EQ(DecryptStream(c, "Brevlin"), Pattern(v.n)) << "n = " << v.n;
  }
}

TEST(Cipher, RoundTripsEveryLengthWithRandomIv) {
  for (std::size_t n = 0; n <= 40; ++n) {
    Bytes c = EncryptStream(Pattern(n), "key");
    ASSERT_EQ(c.size(), n + kCipherOverhead);
    EXPECT_EQ(DecryptStream(c, "key"), Pattern(n)) << n;
  }
}

TEST(Cipher, FreshIvEachTimeAndWrongKeyGivesGarbage) {
  Bytes a = EncryptStream(Pattern(32), "key");
  Bytes b = EncryptStream(Pattern(32), "key");
  EXPECT_NE(a, b);
  // Decrypting under the wrong key must not throw here, but must not give back the plain text.
  EXPECT_NE(DecryptStream(a, "other"), Pattern(32));
}

TEST(Cipher, TooShortCipherTextIsAnError) {
  Bytes seven(7);
  EXPECT_THROW(DecryptStream(seven, "k"), CipherError);
  // Seven bytes cannot hold the IV and throw. Eight bytes are an IV with no payload and decrypt to
  // nothing.
  EXPECT_TRUE(DecryptStream(Bytes(8), "k").empty());
}

TEST(Base64, StandardAlphabetAndPadding) {
  struct Case {
    const char* plain;
    const char* b64;
  };
  // The cases cover no padding, one and two padding characters, and bytes that map to '+' and '/'.
  for (Case c : {Case{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xfb\xff", "+/8="}}) {
    EXPECT_EQ(Base64Encode(AsBytes(c.plain)), c.b64);
    Bytes back = Base64Decode(c.b64);
    EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
  }
  EXPECT_THROW(Base64Decode("Zm9v!"), CipherError);
  // A character outside the alphabet and a lone character that cannot form a byte are both errors.
  EXPECT_THROW(Base64Decode("Z"), CipherError);
}

TEST(TextCipher, RoundTripsUtf8UnderTheBuiltinKey) {
  std::string text = "服务器列表 server list";
  std::string sealed = EncryptText(text);
  EXPECT_EQ(DecryptText(sealed), text);
  EXPECT_EQ(DecryptString(EncryptString(text, "another key"), "another key"), text);
}

TEST(Keys, BuiltinKeysEqualTheKeysFile) {
  KeySet file = KeySet::FromFile(BREVLIN_KEYS_FILE_FOR_TESTS);
  KeySet built = KeySet::Builtin();
  EXPECT_EQ(built.text, file.text);
  EXPECT_EQ(built.launch, file.launch);
  EXPECT_EQ(built.skin, file.skin);
  EXPECT_EQ(built.image_record, file.image_record);
  EXPECT_EQ(built.trailer_a, file.trailer_a);
  EXPECT_EQ(built.trailer_b, file.trailer_b);
  EXPECT_EQ(built.server_info, file.server_info);
  EXPECT_EQ(built.security_file, file.security_file);
  // Beyond equality, the lengths of two keys are pinned, so a truncated keys file fails here.
  EXPECT_EQ(built.text.size(), 219u);
  EXPECT_EQ(built.launch.size(), 73u);
}

TEST(Keys, MissingKeyIsReportedByName) {
  try {
    KeySet::FromFile(BREVLIN_TEST_DATA "/keys-missing-b.ini");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // The error must name the missing entry, not just report a failure.
    EXPECT_NE(std::string(e.what()).find("key_b"), std::string::npos) << e.what();
  }
}

TEST(LaunchRecord, DeciphersUnderTheLaunchKey) {
  std::uint8_t record[656];
  for (std::size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<std::uint8_t>(i);
  std::string sealed = EncryptLaunchRecord(record, sizeof record);
  // A sealed launch record is Base64 over the stream cipher under the launch key.
  Bytes plain = DecryptStream(Base64Decode(sealed), KeySet::Builtin().launch);
  EXPECT_EQ(plain, Bytes(record, record + sizeof record));
}

TEST(Buf6, EncodeAndWholeGroupDecode) {
  const std::uint8_t zeros[3] = {0, 0, 0};
  char text[8] = {};
  ASSERT_EQ(EncodeBuf6(zeros, text), 4u);
  // Three bytes become four characters plus a terminating zero. Decoding writes exactly three
  // bytes and no terminator.
  EXPECT_EQ(text[4], '\0');
  std::uint8_t back[8];
  std::fill(std::begin(back), std::end(back), 0xAA);
  EXPECT_EQ(DecodeBuf6(std::string_view(text, 4), back), 3u);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[2], 0);
  EXPECT_EQ(back[3], 0xAA) << "no terminating zero";

  const std::uint8_t one[1] = {0x41};
  EXPECT_EQ(EncodeBuf6(one, text), 2u);
  // One byte yields two characters; an empty input yields none.
  EXPECT_EQ(EncodeBuf6({}, text), 0u);

  const std::uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  char seven[16];
  ASSERT_EQ(EncodeBuf6(six, seven), 8u);
  std::fill(std::begin(back), std::end(back), 0xAA);
  // Decoding stops after the last whole group of four characters: seven characters give three
  // bytes and leave the fourth untouched.
  EXPECT_EQ(DecodeBuf6(std::string_view(seven, 7), back), 3u) << "only the first whole group";
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(back[3], 0xAA);
  EXPECT_EQ(DecodeBuf6("", back), 0u);
}

}  // namespace
}  // namespace brevlin
