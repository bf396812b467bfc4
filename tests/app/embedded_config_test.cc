/*
 * Tests turn a TEmbeddedConfig into a fixed-layout record whose texts are code page 936 bytes, and
 * turn such a record back into a config, checking every field. They also seal the record twice
 * into a 1,408-byte trailer and read that trailer from the end of a launcher file. A failed read
 * zeroes the config, sets Process().App.TerminateRequested and writes one UTF-16LE log line. The
 * TrailerFile fixture supplies a temporary folder and a fresh process state, so the terminate flag
 * and logging start clean.
 */
#include "app/embedded_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/process_state.h"
#include "crypto/cipher.h"
#include "log/logger.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

// The skin values match LauncherBytes: ten bytes at offset 5000. ServerListURL2 is left empty so
// one text slot holds length zero.
TEmbeddedConfig Sample() {
  TEmbeddedConfig c;
  c.ConfigTitle = "龙城传奇";
  c.ServerListURL = "http://127.0.0.1/list.txt";
  c.ServerListURL1 = "http://127.0.0.2/list.txt";
  c.ServerListURL2 = "";
  c.UseShield = true;
  c.ShieldInfoURL = "http://127.0.0.1/shield.txt";
  c.ShieldInfoURL1 = "http://127.0.0.3/shield.txt";
  c.SkinSize = 10;
  c.SkinOffset = 5000;
  return c;
}

// A launcher file: 5,000 bytes of program, the 10-byte skin of Sample(), the trailer.
std::string LauncherBytes(const Bytes& trailer) {
  // Places the skin at bytes 5000 to 5009, so the trailer starts at 5010.
  return std::string(5000, '\x7f') + "skin-bytes" + std::string(trailer.begin(), trailer.end());
}

// The trailer of a record given byte by byte, sealed as a builder seals it.
Bytes SealRecord(const EmbeddedConfigRecord& rec, const KeySet& keys = KeySet::Builtin()) {
  // Seals with key B on the inside and key A on the outside, the same order the Sealed test peels.
  // Because it takes a raw record, it can seal bytes that PackEmbeddedConfig would refuse.
  return EncryptStream(EncryptStream(rec, keys.trailer_b), keys.trailer_a);
}

// How an ASCII text reads in the UTF-16LE log.
std::string Utf16(std::string_view ascii) {
  std::string out;
  // Every ASCII byte is followed by a zero byte, which is its UTF-16LE code unit.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

TEST(EmbeddedConfig, RecordLayoutAndCodePage) {
  EmbeddedConfigRecord rec = PackEmbeddedConfig(Sample());
  // Byte 0 is the title's length in code page bytes, and the text follows it.
  EXPECT_EQ(rec[0], 8) << "four GBK characters are eight bytes";
  EXPECT_EQ(rec[1], 0xC1);  // 龙 in code page 936 is C1 FA
  EXPECT_EQ(rec[2], 0xFA);
  EXPECT_EQ(rec[101], 25) << "ServerListURL at 101";
  EXPECT_EQ(rec[357], 25) << "ServerListURL1 at 357";
  EXPECT_EQ(rec[613], 0) << "ServerListURL2 at 613";
  EXPECT_EQ(rec[869], 1) << "UseShield at 869";
  EXPECT_EQ(rec[870], 27) << "ShieldInfoURL at 870";
  EXPECT_EQ(rec[1126], 27) << "ShieldInfoURL1 at 1126";
  // The shield slots end at 1126 + 256 = 1382. Bytes 1382 and 1383 are the reserved pair, and two
  // four-byte integers follow.
  EXPECT_EQ(rec[1384], 10) << "SkinSize 10 little-endian at 1384";
  EXPECT_EQ(rec[1385], 0x00);
  EXPECT_EQ(rec[1388], 0x88) << "SkinOffset 5000 (0x1388) little-endian at 1388";
  EXPECT_EQ(rec[1389], 0x13);
  EXPECT_EQ(rec[1391], 0x00);
  EXPECT_EQ(UnpackEmbeddedConfig(rec), Sample());
}

TEST(EmbeddedConfig, FieldWidthsCountCodePageBytes) {
  TEmbeddedConfig c;
  // Exactly 100 bytes fills the title's room, and 101 bytes overflows it.
  c.ConfigTitle = std::string(100, 'x');
  EXPECT_NO_THROW(PackEmbeddedConfig(c));
  c.ConfigTitle = std::string(101, 'x');
  EXPECT_THROW(PackEmbeddedConfig(c), TrailerError);
  c.ConfigTitle.clear();
  // Only 51 characters, but each takes two bytes, so 102 bytes exceed the 100-byte room.
  for (int i = 0; i < 51; ++i) c.ConfigTitle += "龙";  // 102 bytes in code page 936
  EXPECT_THROW(PackEmbeddedConfig(c), TrailerError);
  c.ConfigTitle.clear();
  // 256 bytes exceed a URL slot's 255, and the error message must name that field.
  c.ShieldInfoURL1 = std::string(256, 'u');
  try {
    PackEmbeddedConfig(c);
    FAIL();
  } catch (const TrailerError& e) {
    EXPECT_NE(std::string(e.what()).find("ShieldInfoURL1"), std::string::npos);
  }
}

TEST(EmbeddedConfig, TextsTheCodePageCannotHoldAndNegativeSkinValuesAreNotPacked) {
  struct Case {
    const char* field;
    TEmbeddedConfig config;
  };
  std::vector<Case> cases(5);
  // Each case breaks one field only, so the thrown message has to name exactly that field.
  cases[0] = {"ConfigTitle", {}};
  cases[0].config.ConfigTitle = "한국 서버";  // Hangul: no code page 936 form
  cases[1] = {"ShieldInfoURL", {}};
  cases[1].config.ShieldInfoURL = "http://a/\xF0\x9F\x98\x80";  // an emoji
  cases[2] = {"ServerListURL2", {}};
  cases[2].config.ServerListURL2 = "a\xFFz";  // not UTF-8 at all
  cases[3] = {"SkinSize", {}};
  cases[3].config.SkinSize = -1;
  cases[4] = {"SkinOffset", {}};
  cases[4].config.SkinOffset = INT32_MIN;
  for (const Case& c : cases) {
    try {
      PackEmbeddedConfig(c.config);
      ADD_FAILURE() << c.field << " was packed";
    } catch (const TrailerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

TEST(EmbeddedConfig, RecordsThatNoBuilderWritesAreRefusedNamingTheField) {
  const EmbeddedConfigRecord good = PackEmbeddedConfig(Sample());
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    const char* field;
  };
  // Each case overwrites bytes of a good record at a field's offset. 0xFF four times reads as -1
  // little-endian, and 00 00 00 80 reads as INT32_MIN.
  const Case cases[] = {
      {"title length beyond its room of 100", 0, {101}, "ConfigTitle"},
      {"title length 255", 0, {255}, "ConfigTitle"},
      {"a flag of 2", 869, {2}, "UseShield"},
      {"a flag of 255", 869, {255}, "UseShield"},
      {"a title that is no code page 936 text", 0, {2, 0xFF, 0xFF}, "ConfigTitle"},
      {"a lead byte without its trail byte", 870, {1, 0xD6}, "ShieldInfoURL"},
      {"a negative skin size", 1384, {0xFF, 0xFF, 0xFF, 0xFF}, "SkinSize"},
      {"a negative skin offset", 1388, {0x00, 0x00, 0x00, 0x80}, "SkinOffset"},
  };
  for (const Case& c : cases) {
    EmbeddedConfigRecord rec = good;
    std::copy(c.bytes.begin(), c.bytes.end(), rec.begin() + static_cast<std::ptrdiff_t>(c.offset));
    try {
      UnpackEmbeddedConfig(rec);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const TrailerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.what << ": " << e.what();
    }
  }

  // What the record leaves free stays free: bytes after a text's length, the reserved pair.
  EmbeddedConfigRecord rec = good;
  // Byte 100 lies past the title's eight-byte length, so it is ignored.
  rec[100] = 0xFF;
  rec[1382] = 0xAB;
  rec[1383] = 0xCD;
  EXPECT_EQ(UnpackEmbeddedConfig(rec), Sample());
  // A length of 100 with bytes 1 to 100 set is the largest title the record takes.
  rec[0] = 100;
  std::fill(rec.begin() + 1, rec.begin() + 101, 'a');
  EXPECT_EQ(UnpackEmbeddedConfig(rec).ConfigTitle, std::string(100, 'a')) << "a title that fills its room";
}

TEST(EmbeddedConfig, OnlyExactLowerCaseLocalOrEmptySelectsTheBuiltinList) {
  struct Case {
    const char* url;
    bool builtin;
  };
  // Only "local" in exact lower case with no spaces, or the empty string, counts as builtin.
  for (Case c : {Case{"local", true}, {"", true}, {"Local", false}, {"LOCAL", false}, {"local ", false}}) {
    TEmbeddedConfig cfg;
    cfg.ServerListURL = c.url;
    EXPECT_EQ(cfg.UsesBuiltinServerList(), c.builtin) << '"' << c.url << '"';
  }
}

TEST(Trailer, SealedTwiceIs1408BytesAndOpensWithBothKeys) {
  KeySet keys = KeySet::Builtin();
  Bytes sealed = SealTrailer(Sample(), keys);
  // kTrailerSize is the 1,408 bytes the test name gives.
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
  testing::TempDir dir;
  testing::FreshProcess process_;
};

TEST_F(TrailerFile, ReadsTheLastBytesOfALauncherFile) {
  auto path = dir.Write("launcher", LauncherBytes(SealTrailer(Sample(), KeySet::Builtin())));
  TEmbeddedConfig c;
  // The file holds more bytes than the trailer, so the trailer is found by its place at the end,
  // not at the start of the file.
  EXPECT_TRUE(ReadEmbeddedConfigFrom(path, c));
  EXPECT_EQ(c, Sample());
  EXPECT_FALSE(Process().App.TerminateRequested);
}

TEST_F(TrailerFile, FailuresLeaveAZeroConfigAndAskToTerminate) {
  Bytes sealed = SealTrailer(Sample(), KeySet::Builtin());
  // Dropping the first byte leaves 1,407 bytes, one short of a trailer.
  std::string short_trailer(sealed.begin() + 1, sealed.end());  // 1,407 bytes
  struct Case {
    const char* name;
    std::string content;
  };
  for (const Case& c : {Case{"short", short_trailer}, Case{"empty", ""}}) {
    Process().App.TerminateRequested = false;  // each case starts without a request
    TEmbeddedConfig cfg = Sample();
    EXPECT_FALSE(ReadEmbeddedConfigFrom(dir.Write(c.name, c.content), cfg)) << c.name;
    // The config started as Sample(), so this proves failure overwrites it rather than leaving it
    // unchanged.
    EXPECT_EQ(cfg, TEmbeddedConfig{}) << c.name;
    EXPECT_TRUE(Process().App.TerminateRequested) << c.name;
  }
  Process().App.TerminateRequested = false;  // each case starts without a request
  TEmbeddedConfig cfg = Sample();
  EXPECT_FALSE(ReadEmbeddedConfigFrom(dir / "missing", cfg));
  EXPECT_EQ(cfg, TEmbeddedConfig{});
  EXPECT_TRUE(Process().App.TerminateRequested);
}

TEST_F(TrailerFile, AFailedReadIsLogged) {
  TLoggingOptions options;
  options.Folder = dir / "Log";
  options.Instance = 1;
  StartLogging(options);
  TEmbeddedConfig cfg;
  // A ten-byte file is shorter than any trailer, and its log message is searched for below.
  ReadEmbeddedConfigFrom(dir.Write("tiny", "0123456789"), cfg);
  StopLogging();
  ASSERT_TRUE(std::filesystem::exists(options.Folder));
  std::string log;
  // Reads every file the logger wrote, whatever their names.
  for (const auto& f : std::filesystem::directory_iterator(options.Folder)) log += testing::ReadFile(f.path());
  // UTF-16LE: the failure's own message follows the prefix, one code unit per letter.
  EXPECT_NE(log.find(Utf16("shorter than a configuration trailer")), std::string::npos);
}

TEST_F(TrailerFile, TheSkinMustLieBeforeTheTrailer) {
  // The file holds 5,010 bytes before its trailer.
  struct Case {
    std::int32_t offset, size;
    bool valid;
  };
  // Valid only when offset + size ≤ 5010. INT32_MAX + INT32_MAX is 4,294,967,294, and 1 +
  // INT32_MAX is 2,147,483,648, both past 5010 yet negative after a 32-bit wrap.
  const Case cases[] = {
      {0, 0, true},          {5000, 10, true},  // ends where the trailer starts: no embedded files
      {0, 5010, true},       {5010, 0, true},
      {5000, 11, false},                                     // reaches into the trailer
      {5011, 0, false},      {INT32_MAX, INT32_MAX, false},  // a sum that a 32-bit addition would wrap
      {1, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    Process().App.TerminateRequested = false;  // each case starts without a request
    TEmbeddedConfig written = Sample();
    written.SkinOffset = c.offset;
    written.SkinSize = c.size;
    auto path = dir.Write("launcher", LauncherBytes(SealTrailer(written, KeySet::Builtin())));
    TEmbeddedConfig read;
    EXPECT_EQ(ReadEmbeddedConfigFrom(path, read), c.valid) << c.offset << "+" << c.size;
    // A refused skin range leaves a zero config, just like the other failures.
    EXPECT_EQ(read, c.valid ? written : TEmbeddedConfig{}) << c.offset << "+" << c.size;
    EXPECT_EQ(Process().App.TerminateRequested, !c.valid) << c.offset << "+" << c.size;
  }
}

TEST_F(TrailerFile, WrongKeysAndImpossibleRecordsTakeTheFailurePath) {
  KeySet other_a = KeySet::Builtin(), other_b = KeySet::Builtin();
  // A wrong key on either layer must fail. No reason text is checked for it, so logged is empty.
  other_a.trailer_a = "another key A";
  other_b.trailer_b = "another key B";
  // The flag 7 is set after packing and sealed raw through SealRecord, so only the unpacking check
  // can catch it.
  EmbeddedConfigRecord bad_flag = PackEmbeddedConfig(Sample());
  bad_flag[869] = 7;
  struct Case {
    const char* name;
    Bytes trailer;
    const char* logged;  // part of the reason the log line gives
  };
  const Case cases[] = {
      {"key-a", SealTrailer(Sample(), other_a), ""},
      {"key-b", SealTrailer(Sample(), other_b), ""},
      {"flag", SealRecord(bad_flag), "UseShield"},
  };
  TLoggingOptions options;
  options.Folder = dir / "Log";
  options.Instance = 2;
  StartLogging(options);
  for (const Case& c : cases) {
    Process().App.TerminateRequested = false;  // each case starts without a request
    TEmbeddedConfig cfg = Sample();
    EXPECT_FALSE(ReadEmbeddedConfigFrom(dir.Write(c.name, LauncherBytes(c.trailer)), cfg)) << c.name;
    EXPECT_EQ(cfg, TEmbeddedConfig{}) << c.name;
    EXPECT_TRUE(Process().App.TerminateRequested) << c.name;
  }
  StopLogging();
  std::string log;
  for (const auto& f : std::filesystem::directory_iterator(options.Folder)) log += testing::ReadFile(f.path());
  for (const Case& c : cases) {
    // An empty reason means the case only counts toward the line total below.
    if (*c.logged) {
      EXPECT_NE(log.find(Utf16(c.logged)), std::string::npos) << c.name;
    }
  }
  // One line per failure, each with the stored prefix (its Chinese text, as UTF-16LE).
  const std::string prefix = "\xFB\x8B\xD6\x53";  // 读取, the prefix's first two characters
  std::size_t lines = 0;
  // Counts how often the prefix occurs, starting each search one byte past the last match. Three
  // failures must give three lines.
  for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) ++lines;
  EXPECT_EQ(lines, std::size(cases));
}

}  // namespace
}  // namespace brevlin
