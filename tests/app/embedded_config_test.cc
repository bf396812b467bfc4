#include "app/embedded_config.h"

#include <gtest/gtest.h>

#include "app/termination.h"
#include "crypto/cipher.h"
#include "log/logger.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

TEmbeddedConfig Sample() {
  TEmbeddedConfig c;
  c.ConfigTitle = "龙城传奇";
  c.ServerListURL = "http://127.0.0.1/list.txt";
  c.ServerListURL1 = "http://127.0.0.2/list.txt";
  c.ServerListURL2 = "";
  c.UseShield = true;
  c.ShieldInfoURL = "http://127.0.0.1/shield.txt";
  c.ShieldInfoURL1 = "http://127.0.0.3/shield.txt";
  c.SkinSize = 4096;
  c.SkinOffset = -7;
  return c;
}

TEST(EmbeddedConfig, RecordLayoutAndCodePage) {
  EmbeddedConfigRecord rec = PackEmbeddedConfig(Sample());
  EXPECT_EQ(rec[0], 8) << "four GBK characters are eight bytes";
  EXPECT_EQ(rec[1], 0xC1);  // 龙 in code page 936 is C1 FA
  EXPECT_EQ(rec[2], 0xFA);
  EXPECT_EQ(rec[101], 25) << "ServerListURL at 101";
  EXPECT_EQ(rec[357], 25) << "ServerListURL1 at 357";
  EXPECT_EQ(rec[613], 0) << "ServerListURL2 at 613";
  EXPECT_EQ(rec[869], 1) << "UseShield at 869";
  EXPECT_EQ(rec[870], 27) << "ShieldInfoURL at 870";
  EXPECT_EQ(rec[1126], 27) << "ShieldInfoURL1 at 1126";
  EXPECT_EQ(rec[1384], 0x00);
  EXPECT_EQ(rec[1385], 0x10) << "SkinSize 4096 little-endian at 1384";
  EXPECT_EQ(rec[1388], 0xF9) << "SkinOffset -7 little-endian at 1388";
  EXPECT_EQ(rec[1391], 0xFF);
  EXPECT_EQ(UnpackEmbeddedConfig(rec), Sample());
}

TEST(EmbeddedConfig, FieldWidthsCountCodePageBytes) {
  TEmbeddedConfig c;
  c.ConfigTitle = std::string(100, 'x');
  EXPECT_NO_THROW(PackEmbeddedConfig(c));
  c.ConfigTitle = std::string(101, 'x');
  EXPECT_THROW(PackEmbeddedConfig(c), TrailerError);
  c.ConfigTitle.clear();
  for (int i = 0; i < 51; ++i) c.ConfigTitle += "龙";  // 102 bytes in code page 936
  EXPECT_THROW(PackEmbeddedConfig(c), TrailerError);
  c.ConfigTitle.clear();
  c.ShieldInfoURL1 = std::string(256, 'u');
  try {
    PackEmbeddedConfig(c);
    FAIL();
  } catch (const TrailerError& e) {
    EXPECT_NE(std::string(e.what()).find("ShieldInfoURL1"), std::string::npos);
  }
}

TEST(EmbeddedConfig, LengthByteBeyondItsRoomIsCut) {
  EmbeddedConfigRecord rec{};
  rec[0] = 200;
  for (int i = 1; i <= 100; ++i) rec[static_cast<std::size_t>(i)] = 'a';
  rec[101] = 'Z';  // first byte of the next field must not leak into the title
  EXPECT_EQ(UnpackEmbeddedConfig(rec).ConfigTitle, std::string(100, 'a'));
}

TEST(EmbeddedConfig, OnlyExactLowerCaseLocalOrEmptySelectsTheBuiltinList) {
  struct Case {
    const char* url;
    bool builtin;
  };
  for (Case c : {Case{"local", true}, {"", true}, {"Local", false}, {"LOCAL", false}, {"local ", false}}) {
    TEmbeddedConfig cfg;
    cfg.ServerListURL = c.url;
    EXPECT_EQ(cfg.UsesBuiltinServerList(), c.builtin) << '"' << c.url << '"';
  }
}

TEST(Trailer, SealedTwiceIs1408BytesAndOpensWithBothKeys) {
  KeySet keys = KeySet::Builtin();
  Bytes sealed = SealTrailer(Sample(), keys);
  ASSERT_EQ(sealed.size(), kTrailerSize);
  EXPECT_EQ(OpenTrailer(sealed, keys), Sample());

  // The outer layer is key A: peeling it with key A leaves a key-B ciphertext of 1,400 bytes.
  Bytes inner = DecryptStream(sealed, keys.trailer_a);
  ASSERT_EQ(inner.size(), 1400u);
  Bytes record = DecryptStream(inner, keys.trailer_b);
  EmbeddedConfigRecord expected = PackEmbeddedConfig(Sample());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), expected.begin()));
}

class TrailerFile : public ::testing::Test {
 protected:
  void SetUp() override { ClearTerminateRequest(); }
  void TearDown() override { ClearTerminateRequest(); }
  testing::TempDir dir;
};

TEST_F(TrailerFile, ReadsTheLastBytesOfALauncherFile) {
  Bytes sealed = SealTrailer(Sample(), KeySet::Builtin());
  std::string file = std::string(5000, '\x7f') + "skin-bytes" + std::string(sealed.begin(), sealed.end());
  auto path = dir.Write("launcher", file);
  TEmbeddedConfig c;
  EXPECT_TRUE(ReadEmbeddedConfigFrom(path, c));
  EXPECT_EQ(c, Sample());
  EXPECT_FALSE(TerminateRequested());
}

TEST_F(TrailerFile, FailuresLeaveAZeroConfigAndAskToTerminate) {
  Bytes sealed = SealTrailer(Sample(), KeySet::Builtin());
  std::string short_trailer(sealed.begin() + 1, sealed.end());  // 1,407 bytes
  struct Case {
    const char* name;
    std::string content;
  };
  for (const Case& c : {Case{"short", short_trailer}, Case{"empty", ""}}) {
    ClearTerminateRequest();
    TEmbeddedConfig cfg = Sample();
    EXPECT_FALSE(ReadEmbeddedConfigFrom(dir.Write(c.name, c.content), cfg)) << c.name;
    EXPECT_EQ(cfg, TEmbeddedConfig{}) << c.name;
    EXPECT_TRUE(TerminateRequested()) << c.name;
  }
  ClearTerminateRequest();
  TEmbeddedConfig cfg = Sample();
  EXPECT_FALSE(ReadEmbeddedConfigFrom(dir / "missing", cfg));
  EXPECT_EQ(cfg, TEmbeddedConfig{});
  EXPECT_TRUE(TerminateRequested());
}

TEST_F(TrailerFile, AFailedReadIsLogged) {
  TLoggingOptions options;
  options.Folder = dir / "Log";
  options.Instance = 1;
  StartLogging(options);
  TEmbeddedConfig cfg;
  ReadEmbeddedConfigFrom(dir.Write("tiny", "0123456789"), cfg);
  StopLogging();
  ASSERT_TRUE(std::filesystem::exists(options.Folder));
  std::string log;
  for (const auto& f : std::filesystem::directory_iterator(options.Folder)) log += testing::ReadFile(f.path());
  // UTF-16LE: the failure's own message follows the prefix, one code unit per letter.
  std::string expected_utf16;
  for (char c : std::string("shorter than a configuration trailer")) expected_utf16 += std::string{c, '\0'};
  EXPECT_NE(log.find(expected_utf16), std::string::npos);
}

TEST_F(TrailerFile, TrailerUnderOtherKeysDoesNotGiveTheConfig) {
  KeySet other = KeySet::Builtin();
  other.trailer_a = "another key A";
  Bytes sealed = SealTrailer(Sample(), other);
  TEmbeddedConfig cfg;
  ReadEmbeddedConfigFrom(dir.Write("foreign", std::string(sealed.begin(), sealed.end())), cfg);
  EXPECT_NE(cfg, Sample());
}

}  // namespace
}  // namespace brevlin
