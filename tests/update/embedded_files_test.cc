// The embedded-file block: its header format, and unpacking it into a game folder with
// the records' rules (Size 0, Replace, "$", zlib, zip files, a file in use, unsafe names,
// a damaged block).
#include "update/embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "update/embedded_block_fixture.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::EmbeddedBlock;
using testing::ReadFile;
using testing::TempDir;

// Sets only Path, FileName and Replace; EmbeddedBlock::Add fills Size from the data, and AddZlib
// also sets ZLib.
EmbeddedFileRecord Rec(std::string path, std::string name, bool replace = false) {
  EmbeddedFileRecord record;
  record.Path = std::move(path);
  record.FileName = std::move(name);
  record.Replace = replace;
  return record;
}

// Bytes on both sides of the block, so the unpacker must keep to the start position and end offset
// it is given rather than to the stream's ends.
const std::string kExe(100, 'E');          // the program in front of the block
const std::string kTrailer(1408, '\xA5');  // what follows the block

// What one extraction returned, plus each (zip file, folder) pair the unzip callback received, in
// call order.
struct Unpacked {
  std::vector<EmbeddedFileResult> results;
  std::vector<std::pair<fs::path, fs::path>> unzipped;
};

// Lays out program, block and trailer in one stream, seeks to the block and passes the block's end
// offset. The callback only records its arguments and, when unzip_fails is set, throws as a
// failing unzip would.
Unpacked Extract(const EmbeddedBlock& block, const fs::path& home, std::string res_folder = "Res",
                 bool unzip_fails = false) {
  Unpacked out;
  std::istringstream launcher(kExe + block.bytes + kTrailer);
  launcher.seekg(static_cast<std::streamoff>(kExe.size()));
  EmbeddedExtractContext context{home, std::move(res_folder), [&](const fs::path& zip, const fs::path& folder) {
                                   out.unzipped.emplace_back(zip, folder);
                                   if (unzip_fails) throw std::runtime_error("not a zip file");
                                 }};
  out.results = ExtractEmbeddedFiles(launcher, kExe.size() + block.bytes.size(), context);
  return out;
}

// Byte 0 holds Path's length in code page 936 and byte 201 holds FileName's. Byte 402 is ZLib, 403
// is Replace, and 404 to 407 hold Size low byte first, so 0x01020304 comes out as 4,3,2,1.
// "$数据\\sub" is 1+4+1+3 = 9 bytes.
TEST(EmbeddedHeader, PacksAndUnpacksEveryField) {
  EmbeddedFileRecord record{"$数据\\sub", "怪物.wzl", true, true, 0x01020304};
  const EmbeddedHeader header = PackEmbeddedHeader(record);
  EXPECT_EQ(header[0], 9);  // code page 936: two bytes per Chinese character
  EXPECT_EQ(header[201], 8);
  EXPECT_EQ(header[402], 1);
  EXPECT_EQ(header[403], 1);
  EXPECT_EQ((std::vector<int>{header[404], header[405], header[406], header[407]}), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(UnpackEmbeddedHeader(header), record);
  EXPECT_NO_THROW(CheckEmbeddedHeaderStrictly(header));
  // The launcher reads any byte but 0 as true; a builder writes 0 or 1 only.
  EmbeddedHeader odd = header;
  odd[402] = 2;
  EXPECT_TRUE(UnpackEmbeddedHeader(odd).ZLib);
  EXPECT_THROW(CheckEmbeddedHeaderStrictly(odd), EmbeddedBlockError);
}

// Path and FileName each take at most 200 bytes after conversion; "传奇" plus 196 is 4+196 = 200 and
// fits. A refusal's message starts with the name of the field.
TEST(EmbeddedHeader, RefusesTextsThatDoNotFit) {
  EXPECT_NO_THROW(PackEmbeddedHeader(Rec(std::string(200, 'p'), std::string(100, 'n'))));
  EXPECT_NO_THROW(PackEmbeddedHeader(Rec("", "传奇" + std::string(196, 'n'))));
  const std::pair<EmbeddedFileRecord, const char*> refused[] = {
      {Rec(std::string(201, 'p'), "a"), "Path"},
      {Rec("", "传" + std::string(199, 'n')), "FileName"},  // 201 bytes in code page 936
      {Rec("", "\xF0\x9F\x98\x80.txt"), "FileName"},        // no code page 936 form
  };
  for (const auto& [record, field] : refused) {
    try {
      PackEmbeddedHeader(record);
      ADD_FAILURE() << field;
    } catch (const EmbeddedBlockError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(field, 0), 0u) << error.what();
    }
  }
  EmbeddedHeader header = PackEmbeddedHeader(Rec("a", "b"));
  // FileName's text starts at byte 202, so a length of 201 would take in byte 402, the ZLib flag;
  // unpacking refuses it.
  header[201] = 201;  // would read into the flags
  EXPECT_THROW(UnpackEmbeddedHeader(header), EmbeddedBlockError);
}

// One block covers every rule: a trailing separator, "$" mapped under the resource folder, a zlib
// record of 100003 plain bytes, Size 0, an existing file with and without Replace, and a FileName
// whose folders are dropped.
TEST(EmbeddedFiles, WritesEachRecordByItsRules) {
  TempDir home;
  home.Write("Data/kept.txt", "old kept");
  home.Write("Data/replaced.txt", "old replaced");
  EmbeddedBlock block;
  block.Add(Rec("Data\\", "plain.txt"), "plain")
      .Add(Rec("$Sound", "a.wav"), "wave")
      .AddZlib(Rec("", "packed.ini"), std::string(100000, 'z') + "end")
      .Add(Rec("Data", "empty.txt"), "")
      .Add(Rec("Data", "kept.txt"), "new kept")
      .Add(Rec("Data", "replaced.txt", true), "new replaced")
      .Add(Rec("\\Map\\", "C:\\Windows\\..\\inner\\m.map"), "map")  // only the last name counts
      .Add(Rec("Data", "after.txt"), "after");
  // The resource folder defaults to "Res", so "$Sound" lands in Res/Sound.
  const Unpacked got = Extract(block, home.path());

  const std::pair<fs::path, std::string> files[] = {
      {"Data/plain.txt", "plain"},
      {"Res/Sound/a.wav", "wave"},
      {"packed.ini", std::string(100000, 'z') + "end"},
      {"Data/kept.txt", "old kept"},
      {"Data/replaced.txt", "new replaced"},
      {"Map/m.map", "map"},
      {"Data/after.txt", "after"},
  };
  for (const auto& [file, content] : files) EXPECT_EQ(ReadFile(home / file.string()), content) << file;
  // A Size 0 record writes nothing and reports Empty instead of creating an empty file.
  EXPECT_FALSE(fs::exists(home / "Data/empty.txt"));
  // One result per record, in block order; Kept is the existing file without Replace, left as it
  // was.
  const std::vector<EmbeddedOutcome> outcomes = {
      EmbeddedOutcome::Written, EmbeddedOutcome::Written, EmbeddedOutcome::Written, EmbeddedOutcome::Empty,
      EmbeddedOutcome::Kept,    EmbeddedOutcome::Written, EmbeddedOutcome::Written, EmbeddedOutcome::Written};
  ASSERT_EQ(got.results.size(), outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(got.results[i].Outcome, outcomes[i]) << i;
  // None of these targets is handed to the unzip callback.
  EXPECT_TRUE(got.unzipped.empty());
}

// Each unsafe record is followed by a good one. A refusal must name the file in parentheses and
// must not stop the walk. The last two cases show that "$" also checks the resource folder it maps
// into.
TEST(EmbeddedFiles, RefusesNamesThatLeaveTheGameFolderAndGoesOn) {
  TempDir root;
  const fs::path home = root / "game";
  struct Case {
    EmbeddedFileRecord record;
    std::string res_folder;
  };
  const Case cases[] = {
      {Rec("..\\..", "evil.dll"), "Res"},      {Rec("Data\\..\\..", "evil.dll"), "Res"},
      {Rec("C:\\Windows", "evil.dll"), "Res"}, {Rec("Data", ".."), "Res"},
      {Rec("Data", "a\\.."), "Res"},           {Rec("Data", ""), "Res"},
      {Rec("$", "evil.dll"), "..\\"},          {Rec("$x", "evil.dll"), "C:\\Res"},
  };
  // home does not exist at first, so the listing below also shows whether a refused record created
  // any folder.
  for (const Case& c : cases) {
    EmbeddedBlock block;
    block.Add(c.record, "evil").Add(Rec("Data", "good.txt"), "good");
    const Unpacked got = Extract(block, home, c.res_folder);
    ASSERT_EQ(got.results.size(), 2u) << c.record.Path << " " << c.record.FileName;
    EXPECT_EQ(got.results[0].Outcome, EmbeddedOutcome::Refused) << c.record.Path << " " << c.record.FileName;
    EXPECT_NE(got.results[0].Message.find("(" + c.record.FileName + ")"), std::string::npos) << got.results[0].Message;
    EXPECT_EQ(ReadFile(home / "Data/good.txt"), "good");
  }
  // Nothing but the game folder came into being.
  std::vector<fs::path> made;
  // The listing proves that refused records left no folder or file behind, not even above the game
  // folder.
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) made.push_back(entry.path());
  EXPECT_EQ(made, (std::vector<fs::path>{home, home / "Data", home / "Data/good.txt"}));
}

TEST(EmbeddedFiles, AFileInUseIsLoggedAndLeftAlone) {
  TempDir home;
  // A file that cannot be deleted: here a folder with a file in it takes its name.
  home.Write("Data/busy.dll/inside", "x");
  EmbeddedBlock block;
  block.Add(Rec("Data", "busy.dll", true), "new").Add(Rec("Data", "next.txt"), "next");
  const Unpacked got = Extract(block, home.path());
  ASSERT_EQ(got.results.size(), 2u);
  EXPECT_EQ(got.results[0].Outcome, EmbeddedOutcome::InUse);
  // The message is fixed text followed by the bare file name, without parentheses.
  EXPECT_EQ(got.results[0].Message, "释放内嵌资源错误:文件被占用无法操作。busy.dll");
  EXPECT_EQ(ReadFile(home / "Data/busy.dll/inside"), "x");
  EXPECT_EQ(ReadFile(home / "Data/next.txt"), "next");
}

TEST(EmbeddedFiles, ADamagedZlibStreamLeavesNoFile) {
  TempDir home;
  std::string damaged;
  {
    // A valid zlib stream taken without its header; the first case cuts it in half.
    EmbeddedBlock zipped;
    zipped.AddZlib(Rec("", "x"), std::string(5000, 'q'));
    damaged = zipped.bytes.substr(kEmbeddedHeaderSize);
  }
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", damaged.substr(0, damaged.size() / 2)},
      {"not zlib", "this is no zlib stream"},
  };
  for (const auto& [what, data] : cases) {
    EmbeddedBlock block;
    EmbeddedFileRecord broken = Rec("Data", "broken.bin", true);
    broken.ZLib = true;
    // Add keeps ZLib set and stores the bytes as given, so the unpacker meets a zlib record whose
    // stream is damaged.
    block.Add(broken, data).Add(Rec("Data", "next.txt", true), "next");
    const Unpacked got = Extract(block, home.path());
    ASSERT_EQ(got.results.size(), 2u) << what;
    EXPECT_EQ(got.results[0].Outcome, EmbeddedOutcome::Failed) << what;
    EXPECT_NE(got.results[0].Message.find("(broken.bin)"), std::string::npos) << got.results[0].Message;
    // Neither a truncated stream nor a foreign one may leave a partial file. Both cases share
    // home, which is why next.txt carries Replace and is written again.
    EXPECT_FALSE(fs::exists(home / "Data/broken.bin")) << what;
    EXPECT_EQ(ReadFile(home / "Data/next.txt"), "next") << what;
  }
}

TEST(EmbeddedFiles, ZipFilesBelowTheGameFolderAreUnpacked) {
  TempDir root;
  // The game folder's own name holds "zip", yet Data/plain.txt is not unzipped. Only the target's
  // part below the game folder counts, and there "zipped" is enough, as is "skins.zip".
  const fs::path home = root / "unzipped game";  // "zip" in the game folder's own name
  EmbeddedBlock block;
  block.Add(Rec("Data", "skins.zip"), "PK").Add(Rec("zipped", "plain.txt"), "t").Add(Rec("Data", "plain.txt"), "p");
  const Unpacked got = Extract(block, home);
  EXPECT_EQ(got.unzipped,
            (std::vector<std::pair<fs::path, fs::path>>{{home / "Data" / "skins.zip", home / "Data"},
                                                        {home / "zipped" / "plain.txt", home / "zipped"}}));
  // The zip file is unpacked into its own folder and stays in place.
  EXPECT_EQ(ReadFile(home / "Data/skins.zip"), "PK");  // the zip file stays

  EmbeddedBlock bad;
  bad.Add(Rec("Data", "bad.zip", true), "no zip").Add(Rec("Data", "next.txt"), "n");
  // A throwing unzip makes the outcome Failed, with the exception text before "(bad.zip)", and the
  // next record still runs.
  const Unpacked failed = Extract(bad, home, "Res", /*unzip_fails=*/true);
  ASSERT_EQ(failed.results.size(), 2u);
  EXPECT_EQ(failed.results[0].Outcome, EmbeddedOutcome::Failed);
  EXPECT_NE(failed.results[0].Message.find("not a zip file(bad.zip)"), std::string::npos) << failed.results[0].Message;
  EXPECT_EQ(failed.results[1].Outcome, EmbeddedOutcome::Written);
}

// Records that run into the trailer are not read from it: the walk stops there.
TEST(EmbeddedFiles, ADamagedBlockStopsAtItsEnd) {
  TempDir home;
  EmbeddedBlock good;
  good.Add(Rec("Data", "first.txt"), "first");
  // Each damaged block starts with the same good record, which must still be written and be the
  // only result.
  EmbeddedBlock cut_data = good;
  cut_data.Add(Rec("Data", "long.txt"), "0123456789");
  // Size stays 10 while only 6 data bytes remain before the trailer.
  cut_data.bytes.resize(cut_data.bytes.size() - 4);  // Size claims 4 bytes of the trailer
  EmbeddedBlock cut_header = good;
  // The block ends in 100 bytes, fewer than one header.
  cut_header.bytes += std::string(100, '\0');  // a header running into the trailer
  EmbeddedBlock only_empty;
  only_empty.Add(Rec("Data", "nothing.txt"), "");
  const std::pair<const char*, EmbeddedBlock> cases[] = {{"data", cut_data}, {"header", cut_header}};
  for (const auto& [what, block] : cases) {
    const Unpacked got = Extract(block, home.path());
    ASSERT_EQ(got.results.size(), 1u) << what;
    EXPECT_EQ(ReadFile(home / "Data/first.txt"), "first");
    EXPECT_FALSE(fs::exists(home / "Data/long.txt"));
  }
  // A Size 0 record at the very end is not taken for a truncated one: it still reports Empty.
  const Unpacked empty = Extract(only_empty, home.path());
  ASSERT_EQ(empty.results.size(), 1u);
  EXPECT_EQ(empty.results[0].Outcome, EmbeddedOutcome::Empty);
  EXPECT_FALSE(fs::exists(home / "Data/nothing.txt"));
}

}  // namespace
}  // namespace brevlin
