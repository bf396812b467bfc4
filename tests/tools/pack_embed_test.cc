// brevlin-pack embed build|list and assemble as an operator runs them, and a launcher
// assembled from this build's probe program unpacking its own embedded files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "pack_process.h"
#include "support/temp_dir.h"
#include "update/embedded_file_record.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::BuildBinDir;
using testing::ExpectOneLineError;
using testing::Pack;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;

// Members are initialised in declaration order, so dir exists before the three inputs are written.
// The inputs are a 10-byte text, a 3000-byte wave with a non-ASCII name, and an 8-byte ini. block
// is only a path until BuildBlock runs.
struct Fixture {
  TempDir dir;
  fs::path a = dir.Write("a.txt", "plain text");
  fs::path wave = dir.Write("声音.wav", std::string(3000, 'w'));
  fs::path ini = dir.Write("game.ini", "[x]\ny=1\n");
  fs::path block = dir / "files.blk";

  ProcessResult BuildBlock() {
    return Pack({"embed", "build", "--out", block.string(), "--path", "Data\\", a.string(), "--path", "$Sound",
                 "--zlib", wave.string(), "--replace", "--name", "mir.ini", ini.string()});
  }
};

// Parses the JSON array that list prints and removes each Offset. Offsets depend on where the
// block sits and on the compressed size, while the other fields are fixed. The exit code is
// checked here too.
json Records(const ProcessResult& listed) {
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  json records = json::parse(listed.out);
  for (json& r : records) r.erase("Offset");
  return records;
}

// The wave record has no Size, because its compressed size is not fixed; callers erase that field
// before comparing. The sizes 10 and 8 are the lengths of "plain text" and "[x]\ny=1\n".
const json kRecords = json::parse(R"([
  {"Path": "Data\\", "FileName": "a.txt", "ZLib": false, "Replace": false, "Size": 10},
  {"Path": "$Sound", "FileName": "声音.wav", "ZLib": true, "Replace": false},
  {"Path": "", "FileName": "mir.ini", "ZLib": false, "Replace": true, "Size": 8}
])");

TEST(PackEmbed, BuildThenListShowsEveryRecord) {
  Fixture f;
  ASSERT_EQ(f.BuildBlock().exit_code, 0);
  const ProcessResult listed = Pack({"embed", "list", f.block.string()});
  json records = Records(listed);
  ASSERT_EQ(records.size(), 3u);
  // packed is read before Size is erased because the third offset depends on it. It must be below
  // 3000, the length of the uncompressed wave.
  const std::uint32_t packed = records[1]["Size"].get<std::uint32_t>();
  EXPECT_LT(packed, 3000u);  // stored compressed
  records[1].erase("Size");
  EXPECT_EQ(records, kRecords);
  // Offsets point at each record's data: header, then the previous data.
  const json offsets = json::parse(listed.out);
  EXPECT_EQ(offsets[0]["Offset"], kEmbeddedHeaderSize);
  EXPECT_EQ(offsets[1]["Offset"], 2 * kEmbeddedHeaderSize + 10);
  EXPECT_EQ(offsets[2]["Offset"], 3 * kEmbeddedHeaderSize + 10 + packed);
}

// Each argument list must make embed build fail with one line naming the field or option, and no
// block file may be written. The second-record case gives "Data" with a.txt, then "data\" with
// A.TXT, which differ only in letter case and a trailing backslash. A trailing --zlib has no file
// to apply to.
TEST(PackEmbed, BuildRefusesWhatTheLauncherWouldSkipOrMisread) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "a").string();
  const std::string empty = dir.Write("empty.txt", "").string();
  const std::string out = (dir / "out.blk").string();
  struct Case {
    std::vector<std::string> files;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--path", "..\\..\\Windows", a}, "Path"},
      {{"--path", "C:\\Game", a}, "Path"},
      {{"--name", "sub\\a.txt", a}, "FileName"},
      {{"--name", "..", a}, "FileName"},
      {{"--name", "\xF0\x9F\x98\x80.txt", a}, "FileName"},  // no code page 936 form
      {{"--path", std::string(201, 'p'), a}, "Path"},
      {{empty}, "Size"},
      {{"--path", "Data", a, "--path", "data\\", "--name", "A.TXT", a}, "second record"},
      {{"--name", "skins.zip", a}, "zip"},
      {{a, "--zlib"}, "no file"},
      {{"--level", "9", a}, "--level"},
  };
  for (const Case& c : cases) {
    // args is rebuilt for each case so options from one case never reach the next.
    std::vector<std::string> args = {"embed", "build", "--out", out};
    args.insert(args.end(), c.files.begin(), c.files.end());
    ExpectOneLineError(Pack(args), c.mentions);
    EXPECT_FALSE(fs::exists(out)) << c.mentions;
  }
}

// A block one byte short, a block whose first Replace flag is 2, and a block with ten zero bytes
// appended must each be refused. The padded block is reported as "past the block's end", like the
// short one.
TEST(PackEmbed, ListRefusesADamagedBlock) {
  Fixture f;
  ASSERT_EQ(f.BuildBlock().exit_code, 0);
  // good is a valid block; each case is written over the same damaged.blk before list runs.
  const std::string good = ReadFile(f.block);
  std::string odd_flag = good;
  odd_flag[403] = 2;  // Replace of the first record
  const std::pair<const char*, std::string> cases[] = {
      {"past the block's end", good.substr(0, good.size() - 1)},
      {"Replace", odd_flag},
      {"past the block's end", good + std::string(10, '\0')},
  };
  for (const auto& [mentions, bytes] : cases) {
    const fs::path damaged = f.dir.Write("damaged.blk", bytes);
    ExpectOneLineError(Pack({"embed", "list", damaged.string()}), mentions);
  }
}

// The layout an assembled launcher has, and the launcher reading it back.
TEST(PackAssemble, TheAssembledLauncherUnpacksItsOwnFiles) {
  Fixture f;
  ASSERT_EQ(f.BuildBlock().exit_code, 0);
  // The probe is a program built into the same directory as brevlin-pack.
  const fs::path probe = BuildBinDir() / "brevlin-embed-probe";
  const fs::path config = f.dir.Write("config.json", R"({"ConfigTitle":"传奇测试","ServerListURL":"local"})");
  const fs::path skin = f.dir.Write("skin.bin", std::string(777, 's'));
  const fs::path launcher = f.dir / "launcher";
  const ProcessResult made = Pack({"assemble", "--exe", probe.string(), "--config", config.string(), "--skin",
                                   skin.string(), "--embed", f.block.string(), "--out", launcher.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;

  const std::uint64_t exe_size = fs::file_size(probe);
  const std::uint64_t block_size = fs::file_size(f.block);
  EXPECT_EQ(fs::file_size(launcher), exe_size + 777 + block_size + 1408);
  const ProcessResult trailer = Pack({"trailer", "read", launcher.string()});
  ASSERT_EQ(trailer.exit_code, 0) << trailer.err;
  const json read = json::parse(trailer.out);
  EXPECT_EQ(read["ConfigTitle"], "传奇测试");
  EXPECT_EQ(read["SkinOffset"], exe_size);
  EXPECT_EQ(read["SkinSize"], 777);
  const std::string bytes = ReadFile(launcher);
  EXPECT_EQ(bytes.substr(0, exe_size), ReadFile(probe));
  EXPECT_EQ(bytes.substr(exe_size, 777), std::string(777, 's'));
  EXPECT_EQ(bytes.substr(exe_size + 777, block_size), ReadFile(f.block));

  const ProcessResult listed = Pack({"embed", "list", launcher.string()});
  // list reads the launcher directly. The first data offset moves by the program and skin in front
  // of the block: exe_size + 777 + kEmbeddedHeaderSize.
  EXPECT_EQ(json::parse(listed.out)[0]["Offset"], exe_size + 777 + kEmbeddedHeaderSize);
  json records = Records(listed);
  records[1].erase("Size");
  EXPECT_EQ(records, kRecords);

  const fs::path game = f.dir / "game";
  // The probe gets the game folder and "Res". Its output shows "$Sound" becoming "Res/Sound",
  // "Data\" becoming "Data/", and an empty Path putting mir.ini at the game folder's root.
  const ProcessResult first = testing::RunProcess(launcher, {game.string(), "Res"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "title 传奇测试\nwritten Data/a.txt \nwritten Res/Sound/声音.wav \nwritten mir.ini \n");
  EXPECT_EQ(ReadFile(game / "Data/a.txt"), "plain text");
  EXPECT_EQ(ReadFile(game / "Res/Sound/声音.wav"), std::string(3000, 'w'));
  EXPECT_EQ(ReadFile(game / "mir.ini"), "[x]\ny=1\n");

  // The next start keeps what the player changed unless the record says Replace.
  f.dir.Write("game/Data/a.txt", "changed");
  f.dir.Write("game/mir.ini", "changed");
  // After the player's edits, files without Replace are kept, including the unchanged wave.
  // mir.ini, marked Replace, is written again, and its content goes back to the embedded text.
  const ProcessResult second = testing::RunProcess(launcher, {game.string(), "Res"});
  EXPECT_EQ(second.out, "title 传奇测试\nkept Data/a.txt \nkept Res/Sound/声音.wav \nwritten mir.ini \n");
  EXPECT_EQ(ReadFile(game / "Data/a.txt"), "changed");
  EXPECT_EQ(ReadFile(game / "mir.ini"), "[x]\ny=1\n");
}

// Without --skin or --embed, SkinOffset is still the program's size and SkinSize is 0. list finds
// no records ("[]\n"), and the probe prints only its title.
TEST(PackAssemble, WithoutSkinOrBlockTheLauncherFindsNoFiles) {
  TempDir dir;
  const fs::path probe = BuildBinDir() / "brevlin-embed-probe";
  const fs::path config = dir.Write("config.json", R"({"ConfigTitle":"T"})");
  const fs::path launcher = dir / "launcher";
  ASSERT_EQ(
      Pack({"assemble", "--exe", probe.string(), "--config", config.string(), "--out", launcher.string()}).exit_code,
      0);
  const json read = json::parse(Pack({"trailer", "read", launcher.string()}).out);
  EXPECT_EQ(read["SkinOffset"], fs::file_size(probe));  // behind the program, never 0
  EXPECT_EQ(read["SkinSize"], 0);
  EXPECT_EQ(Pack({"embed", "list", launcher.string()}).out, "[]\n");
  const ProcessResult run = testing::RunProcess(launcher, {(dir / "game").string(), "Res"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "title T\n");
}

// Each argument list must make assemble fail with one line naming the problem, and --out must not
// be created. The config may not carry SkinOffset or SkinSize, the title may not be 101
// characters, the --exe may not already carry a trailer, and the block may not be one byte short.
TEST(PackAssemble, RefusesWhatTheLauncherWouldMisread) {
  Fixture f;
  ASSERT_EQ(f.BuildBlock().exit_code, 0);
  const std::string exe = f.dir.Write("exe", "PROGRAM").string();
  const std::string good = f.dir.Write("good.json", R"({"ConfigTitle":"T"})").string();
  const std::string assembled = (f.dir / "assembled").string();
  // assembled is a launcher with a trailer; it is later passed as --exe to test the "already ends
  // with" refusal.
  ASSERT_EQ(Pack({"assemble", "--exe", exe, "--config", good, "--out", assembled}).exit_code, 0);
  std::string damaged_block = ReadFile(f.block);
  damaged_block.pop_back();
  const std::string damaged = f.dir.Write("damaged.blk", damaged_block).string();
  const std::string out = (f.dir / "out").string();
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--exe", exe, "--config", f.dir.Write("c1.json", R"({"SkinOffset":5})").string()}, "SkinOffset"},
      {{"--exe", exe, "--config", f.dir.Write("c2.json", R"({"SkinSize":0})").string()}, "SkinSize"},
      {{"--exe", exe, "--config", f.dir.Write("c3.json", R"({"Title":"T"})").string()}, "Title"},
      {{"--exe", exe, "--config",
        f.dir.Write("c4.json", "{\"ConfigTitle\":\"" + std::string(101, 't') + "\"}").string()},
       "ConfigTitle"},
      {{"--exe", assembled, "--config", good}, "already ends with a configuration trailer"},
      {{"--exe", exe, "--config", good, "--embed", damaged}, "--embed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"assemble", "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ExpectOneLineError(Pack(args), c.mentions);
    EXPECT_FALSE(fs::exists(out)) << c.mentions;
  }
}

}  // namespace
}  // namespace brevlin
