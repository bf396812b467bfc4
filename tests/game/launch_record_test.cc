// The launch record: its bytes for a known server and settings, texts cut between
// characters, and brevlin-client-sim reading it back.
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "base/ansi_cut.h"
#include "crypto/keys.h"
#include "game/client_launch_info.h"
#include "support/run_process.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

// The aggregate takes name, key, host and port in that order. The key and host land at record
// offsets 62 and 31, not in argument order.
TSelectedServer KnownServer() { return {"龙城一区", "K3y-abc", "10.0.0.7", 7000}; }

TGameSettings KnownSettings() {
  TGameSettings s;
  s.FullScreen = true;
  s.VBlank = false;
  s.Do3D = true;
  s.HighQuality = true;  // not part of the record
  s.ScreenWidth = 800;
  s.ScreenHeight = 600;
  return s;
}

// In order: a resource folder with no trailing separator, the micro-client switch that the
// simulator reports as EnableMini, local port 10555, and the security file path.
TLaunchRecordInputs KnownInputs() { return {"Resource", true, 10555, "/tmp/sec.dat"}; }

// Writes a length-prefixed text: one byte holding the size, then the bytes with no terminator. The
// target must have room for size plus one bytes from at.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  bytes[at] = static_cast<std::uint8_t>(text.size());
  std::memcpy(bytes.data() + at + 1, text.data(), text.size());
}

// Stores v little-endian, with byte i holding bits 8i to 8i+7. For example, 7000 is 0x1B58 and is
// stored as 58 1B 00 00.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(LaunchRecord, KnownServerAndSettingsGiveTheseBytes) {
  // The vector is zero-filled, so every byte this test does not set, including the gaps between
  // fields, must also be zero in the real record.
  std::vector<std::uint8_t> want(656, 0);
  Put(want, 0, "\xC1\xFA\xB3\xC7\xD2\xBB\xC7\xF8");  // 龙城一区 in code page 936
  Put(want, 31, "10.0.0.7");
  Put(want, 62, "K3y-abc");
  // The folder is "Resource" in the inputs, but the record holds it with one trailing backslash.
  Put(want, 196, "Resource\\");
  Put32(want, 248, 7000);
  want[252] = 1;  // full screen
  want[253] = 0;  // no vertical blank wait
  want[254] = 1;  // 3D
  want[255] = 1;  // micro-client
  Put32(want, 256, 800);
  Put32(want, 260, 600);
  Put32(want, 264, 10555);
  Put(want, 525, "/tmp/sec.dat");

  // MakeClientLaunchInfo fills the record struct and LaunchRecordBytes returns its raw bytes. The
  // whole byte vector is compared, and no byte reflects HighQuality.
  const auto got = LaunchRecordBytes(MakeClientLaunchInfo(KnownServer(), KnownSettings(), KnownInputs()));
  EXPECT_EQ(got, want);
}

TEST(LaunchRecord, TextsAreCutAtTheirWidthBetweenCharacters) {
  const std::string qu = "\xC7\xF8";  // 区, two bytes
  // Repeats s n times.
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* what;
    std::string name, key, security;
    std::string wantName, wantKey, wantSecurity;
  };
  // The ASCII row shows the name keeps 30 bytes, the key 100 and the security file 127. The
  // expected name is built from qu rather than the source literal, so the name is converted to
  // two-byte characters before the cut. In the third row, "k" plus 50 pairs is 101 bytes. The 50th
  // pair would occupy bytes 99 and 100, so only 49 pairs are kept, giving 99 bytes.
  const Case cases[] = {
      {"ascii beyond the room", std::string(31, 'a'), std::string(101, 'k'), std::string(128, 's'),
       std::string(30, 'a'), std::string(100, 'k'), std::string(127, 's')},
      {"two-byte characters ending on the room", times("区", 16), times(qu, 51), times("资", 64), times(qu, 15),
       times(qu, 50), times("\xD7\xCA", 63)},
      {"a two-byte character across the room's end", "a" + times("区", 15), "k" + times(qu, 50), "/a" + times("资", 63),
       "a" + times(qu, 14), "k" + times(qu, 49), "/a" + times("\xD7\xCA", 62)},
      {"texts that fit stay whole", "a" + times("区", 14), "k", "/x", "a" + times(qu, 14), "k", "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSelectedServer server = KnownServer();
    server.Name = c.name;
    server.Key = c.key;
    TLaunchRecordInputs inputs = KnownInputs();
    inputs.SecurityFile = c.security;
    const TClientLaunchInfo info = MakeClientLaunchInfo(server, KnownSettings(), inputs);
    EXPECT_EQ(info.ServerName.View(), c.wantName);
    EXPECT_EQ(info.ServerKey.View(), c.wantKey);
    EXPECT_EQ(info.SecurityFile.View(), c.wantSecurity);
  }
}

// CutAnsiWhole keeps the longest prefix of at most room bytes that does not end between a lead
// byte and its trail.
TEST(LaunchRecord, CutAnsiWholeNeverSplitsALeadByteFromItsTrail) {
  struct Case {
    std::string_view text;
    std::size_t room;
    std::string_view want;
  };
  // With "\xC7\xF8\xC7\xF8" and room 3, the second pair would need a fourth byte, so 2 bytes
  // remain. In the last row, \xC7 takes "a" as its trail, the pair fills the room, and the final
  // \xC7 is dropped.
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"\xC7\xF8\xC7\xF8", 3, "\xC7\xF8"},
      {"a\xC7\xF8", 2, "a"},
      {"\x80\xFF"
       "a",
       2, "\x80\xFF"},          // bytes outside the lead range stand alone
      {"ab\xC7", 3, "ab\xC7"},  // a lone lead byte at the end counts as one
      {"\xC7"
       "a"
       "\xC7",
       2,
       "\xC7"
       "a"},  // a lead byte's trail may be any byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutAnsiWhole(c.text, c.room), c.want) << c.room;
  }
}

TEST(LaunchRecord, AResourceFolderGetsOneTrailingSeparator) {
  // A backslash is added only when the folder does not already end in a backslash or a slash. An
  // empty folder stays empty.
  for (const auto& [folder, want] : std::vector<std::pair<std::string, std::string>>{
           {"Resource", "Resource\\"}, {"Resource\\", "Resource\\"}, {"Res/", "Res/"}, {"", ""}}) {
    TLaunchRecordInputs inputs = KnownInputs();
    inputs.ResFolder = folder;
    EXPECT_EQ(MakeClientLaunchInfo(KnownServer(), KnownSettings(), inputs).ResFolder.View(), want) << folder;
  }
}

TEST(LaunchRecord, TheClientSimulatorReadsTheRecordBack) {
  // The record's raw bytes are encrypted into one command-line argument. The simulator decodes the
  // record and prints its fields as JSON on standard output.
  const TClientLaunchInfo info = MakeClientLaunchInfo(KnownServer(), KnownSettings(), KnownInputs());
  const auto r = RunProcess(BuildBinDir() / "brevlin-client-sim",
                            {"--print-launch-record", EncryptLaunchRecord(&info, sizeof info)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // ServerName comes back as "龙城一区" although the record held two-byte code page text, so the
  // simulator converts it back. Extra is empty because nothing set it.
  const nlohmann::json want = {{"ServerName", "龙城一区"},
                               {"ServerHost", "10.0.0.7"},
                               {"ServerKey", "K3y-abc"},
                               {"ResFolder", "Resource\\"},
                               {"ServerPort", 7000},
                               {"GameFullScreen", true},
                               {"GameVBlank", false},
                               {"GameDo3D", true},
                               {"EnableMini", true},
                               {"ScreenWidth", 800},
                               {"ScreenHeight", 600},
                               {"LocalPort", 10555},
                               {"Extra", ""},
                               {"SecurityFile", "/tmp/sec.dat"}};
  EXPECT_EQ(nlohmann::json::parse(r.out), want);
}

TEST(LaunchRecord, TheClientSimulatorRefusesWhatIsNoRecord) {
  // The short record is one byte under the 656 the simulator demands. The full-size zero record
  // gets past those checks, so its case fails only on the added --request.
  const std::vector<std::uint8_t> short_record(655, 0), record(656, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The record can follow --print-launch-record or stand alone as the first argument, and the
  // message prefix names which one was used. Every refusal below must exit with code 2 and print
  // exactly this one line on stderr.
  const Case cases[] = {
      {{"--print-launch-record", "@@"},
       "brevlin-client-sim: --print-launch-record: not a launch record of these keys (bad Base64 character)\n"},
      {{"--print-launch-record", EncryptLaunchRecord(short_record.data(), short_record.size())},
       "brevlin-client-sim: --print-launch-record: not a launch record of these keys (a launch record is 656 "
       "bytes, not 655)\n"},
      {{"@@"}, "brevlin-client-sim: the launch record: not a launch record of these keys (bad Base64 character)\n"},
      {{EncryptLaunchRecord(record.data(), record.size()), "--request", "part:Data/X.wzl:1"},
       "brevlin-client-sim: a launch record comes without --request, --want, --load or --launch-record\n"},
  };
  for (const Case& c : cases) {
    const auto r = RunProcess(BuildBinDir() / "brevlin-client-sim", c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace brevlin
