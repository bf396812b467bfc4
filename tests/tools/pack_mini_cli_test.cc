// brevlin-pack lib, site and minipack as an operator runs them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pack_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ExpectOneLineError;
using testing::Pack;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;

// Synthesises 200 encrypted DATA images, and info must account for all of them: absent is 0, some
// are empty, and delivered plus empty equals 200. Then --encrypt with wzl is refused without
// creating the file, and so is a wzl library given a .data path. info on a missing library must
// fail with "none.wz" in its line.
TEST(PackLib, SynthAndInfoCountEveryImage) {
  TempDir dir;
  const std::string lib = (dir / "a.data").string();
  ASSERT_EQ(Pack({"lib", "synth", "--format", "data", "--images", "200", "--encrypt", lib}).exit_code, 0);
  const ProcessResult info = Pack({"lib", "info", lib});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  const auto j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["format"], "data");
  EXPECT_EQ(j["images"], 200);
  EXPECT_EQ(j["absent"], 0);
  EXPECT_GT(j["empty"].get<int>(), 0);
  EXPECT_EQ(j["delivered"].get<int>() + j["empty"].get<int>(), 200);

  ExpectOneLineError(Pack({"lib", "synth", "--format", "wzl", "--images", "5", "--encrypt", (dir / "b.wzl").string()}),
                     "DATA libraries only");
  EXPECT_FALSE(std::filesystem::exists(dir / "b.wzl"));
  ExpectOneLineError(Pack({"lib", "synth", "--format", "wzl", "--images", "5", (dir / "b.data").string()}), ".wzl");
  ExpectOneLineError(Pack({"lib", "info", (dir / "none.wzl").string()}), "none.wz");
}

// The same seed gives libraries that compare equal, with exit 0. A different seed gives exit 1
// with one "differ" line on stderr, while stdout lists "image " lines. --max 2 stops the list and
// adds a "more differences" note.
TEST(PackLib, CompareListsTheDifferences) {
  TempDir dir;
  const std::string a = (dir / "a.wzl").string(), b = (dir / "b.wzl").string();
  ASSERT_EQ(Pack({"lib", "synth", "--format", "wzl", "--images", "30", "--seed", "1", a}).exit_code, 0);
  ASSERT_EQ(Pack({"lib", "synth", "--format", "wzl", "--images", "30", "--seed", "1", b}).exit_code, 0);
  const ProcessResult same = Pack({"lib", "compare", a, b});
  EXPECT_EQ(same.exit_code, 0) << same.err;
  ASSERT_EQ(Pack({"lib", "synth", "--format", "wzl", "--images", "30", "--seed", "2", b}).exit_code, 0);
  const ProcessResult differ = Pack({"lib", "compare", a, b, "--max", "2"});
  ExpectOneLineError(differ, "differ");
  EXPECT_NE(differ.out.find("image "), std::string::npos) << differ.out;
  EXPECT_NE(differ.out.find("more differences"), std::string::npos) << differ.out;
}

// 50 images in parts of 20 give 3 parts: images 0–19, 20–39 and 40–49. The wave is the one loose
// file, and with MiniVer.dat it appears in the exact stderr line, whose byte count is taken from
// stdout's "bytes".
TEST(PackSite, BuildListAndBadInput) {
  TempDir dir;
  std::filesystem::create_directories(dir / "res" / "Data");
  ASSERT_EQ(
      Pack({"lib", "synth", "--format", "wzl", "--images", "50", (dir / "res/Data/Tiles.wzl").string()}).exit_code, 0);
  dir.Write("res/Wav/Hit.wav", "RIFF");
  const std::string site = (dir / "site").string();
  const ProcessResult build = Pack({"site", "build", "--resources", (dir / "res").string(), "--out", site, "--password",
                                    "pw", "--images-per-part", "20"});
  ASSERT_EQ(build.exit_code, 0) << build.err;
  // The parts count is read from stdout JSON, which is separate from the stderr summary checked
  // next.
  EXPECT_EQ(nlohmann::json::parse(build.out)["parts"], 3);
  // No progress bar when stderr is not a terminal: only the line that says what was written.
  EXPECT_EQ(build.err, "brevlin-pack: wrote the site in " + site + ": 1 library in 3 parts, 1 file and MiniVer.dat (" +
                           std::to_string(nlohmann::json::parse(build.out)["bytes"].get<int>()) + " bytes)\n");

  const ProcessResult list = Pack({"minipack", "list", site + "/MiniVer.dat", "--password", "pw"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const auto j = nlohmann::json::parse(list.out);
  EXPECT_TRUE(j["inited"].get<bool>());
  ASSERT_EQ(j["libraries"].size(), 1u);
  EXPECT_EQ(j["libraries"][0]["name"], "Data/Tiles.wzl");
  EXPECT_EQ(j["libraries"][0]["part_ranges"], nlohmann::json::parse("[[0,19],[20,39],[40,49]]"));
  ASSERT_EQ(j["files"].size(), 1u);

  // "PW" differs from "pw" only in letter case. It must still fail naming the password, while
  // stdout carries JSON with inited false.
  const ProcessResult wrong = Pack({"minipack", "list", site + "/MiniVer.dat", "--password", "PW"});
  ExpectOneLineError(wrong, "password");
  EXPECT_FALSE(nlohmann::json::parse(wrong.out)["inited"].get<bool>());

  // Two libraries that a client would ask for under one name: refused, nothing written.
  ASSERT_EQ(
      Pack({"lib", "synth", "--format", "data", "--images", "3", (dir / "res/Data/Tiles.data").string()}).exit_code, 0);
  // Tiles.wzl and Tiles.data in the same folder must be refused as sharing one name, before site2
  // is created.
  ExpectOneLineError(Pack({"site", "build", "--resources", (dir / "res").string(), "--out", (dir / "site2").string(),
                           "--password", "pw"}),
                     "share one name");
  EXPECT_FALSE(std::filesystem::exists(dir / "site2"));
  // The .data library is removed so the next build fails only because its output lies inside the
  // resources.
  std::filesystem::remove(dir / "res/Data/Tiles.data");

  // A site inside its resources would be packed into the next site.
  ExpectOneLineError(Pack({"site", "build", "--resources", (dir / "res").string(), "--out",
                           (dir / "res" / "site").string(), "--password", "pw"}),
                     "inside the resources folder");
  EXPECT_FALSE(std::filesystem::exists(dir / "res" / "site"));
}

// A file name that is not valid UTF-8 is listed with each bad byte written as a \xNN escape. The
// final valid character stays as UTF-8, and the name comes back upper-cased. The test is skipped
// on Windows.
TEST(PackMinipack, NamesThatAreNotUtf8AreListedEscaped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names files in UTF-16: every name there has a UTF-8 form";
#endif
  TempDir dir;
  // A byte no UTF-8 text holds, a cut sequence, an overlong "/", then a whole character.
  dir.Write("res/Wav/a\xFF\xE4\xB8-\xC0\xAF\xE4\xB8\xAD.wav", "x");
  const std::string site = (dir / "site").string();
  ASSERT_EQ(Pack({"site", "build", "--resources", (dir / "res").string(), "--out", site, "--password", "pw"}).exit_code,
            0);
  const ProcessResult list = Pack({"minipack", "list", site + "/MiniVer.dat", "--password", "pw"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const auto j = nlohmann::json::parse(list.out);
  ASSERT_EQ(j["files"].size(), 1u);
  // In this literal, "\\xFF" is a backslash followed by "xFF" in the listed name, while the
  // trailing "\xE4\xB8\xAD" is three real bytes forming one UTF-8 character.
  EXPECT_EQ(j["files"][0]["name"], "WAV/A\\xFF\\xE4\\xB8-\\xC0\\xAF\xE4\xB8\xAD.WAV");
}

// 20 images in parts of 10 give parts 0 and 1. A copy of part 1 named as part 2 must be refused
// before anything is written. A correct merge must report 2 parts, a truncated part must be named
// while the part before it still merges, and a truncated MiniVer.dat must be named.
TEST(PackMinipack, MergeRefusesPartsThePackageDoesNotHave) {
  TempDir dir;
  std::filesystem::create_directories(dir / "res" / "Data");
  ASSERT_EQ(
      Pack({"lib", "synth", "--format", "wzl", "--images", "20", (dir / "res/Data/Tiles.wzl").string()}).exit_code, 0);
  const std::string site = (dir / "site").string();
  ASSERT_EQ(Pack({"site", "build", "--resources", (dir / "res").string(), "--out", site, "--password", "pw",
                  "--images-per-part", "10"})
                .exit_code,
            0);
  // Part 2 of a library cut in two: a copy of a real part under a number the package lacks.
  std::filesystem::copy_file(dir / "site/Data/Tiles/Tiles.wzl1", dir / "site/Data/Tiles/Tiles.wzl2");
  const std::string game = (dir / "game").string();
  const ProcessResult beyond = Pack({"minipack", "merge", site + "/MiniVer.dat", "--password", "pw", "--out", game,
                                     site + "/Data/Tiles/Tiles.wzl0", site + "/Data/Tiles/Tiles.wzl2"});
  // The whole request is checked first, so the valid part 0 is not merged either and the game
  // folder never appears.
  ExpectOneLineError(beyond, "Tiles.wzl2: not a part of Data/Tiles.wzl (the package has parts 0 to 1)");
  EXPECT_FALSE(std::filesystem::exists(dir / "game")) << "nothing written";

  const ProcessResult merged = Pack({"minipack", "merge", site + "/MiniVer.dat", "--password", "pw", "--out", game,
                                     site + "/Data/Tiles/Tiles.wzl0", site + "/Data/Tiles/Tiles.wzl1"});
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(merged.err, "brevlin-pack: wrote 2 parts into the libraries under " + game + " (0 already present)\n");

  // A part cut short is named, and the one before it still merged.
  dir.Write("site/Data/Tiles/Tiles.wzl1", ReadFile(dir / "site/Data/Tiles/Tiles.wzl1").substr(0, 30));
  // A fresh output folder, so part 0 is counted as merged rather than already present.
  const std::string other = (dir / "other").string();
  const ProcessResult cut = Pack({"minipack", "merge", site + "/MiniVer.dat", "--password", "pw", "--out", other,
                                  site + "/Data/Tiles/Tiles.wzl0", site + "/Data/Tiles/Tiles.wzl1"});
  ExpectOneLineError(cut, "not merged: " + site + "/Data/Tiles/Tiles.wzl1 (-v shows the merge's traces)");
  // On partial failure stdout still carries JSON counting one merged and one failed part.
  EXPECT_EQ(nlohmann::json::parse(cut.out)["merged"], 1);
  EXPECT_EQ(nlohmann::json::parse(cut.out)["failed"], 1);

  // A damaged package is named in the error.
  dir.Write("site/Cut.dat", ReadFile(dir / "site/MiniVer.dat").substr(0, 40));
  // The first 40 bytes of MiniVer.dat under another name; the error must begin with that path
  // followed by ": ".
  ExpectOneLineError(Pack({"minipack", "list", site + "/Cut.dat", "--password", "pw"}), site + "/Cut.dat: ");
}

}  // namespace
}  // namespace brevlin
