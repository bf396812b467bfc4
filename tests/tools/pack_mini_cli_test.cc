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
using testing::TempDir;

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
  EXPECT_EQ(nlohmann::json::parse(build.out)["parts"], 3);
  EXPECT_TRUE(build.err.empty()) << "no progress bar when stderr is not a terminal";

  const ProcessResult list = Pack({"minipack", "list", site + "/MiniVer.dat", "--password", "pw"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const auto j = nlohmann::json::parse(list.out);
  EXPECT_TRUE(j["inited"].get<bool>());
  ASSERT_EQ(j["libraries"].size(), 1u);
  EXPECT_EQ(j["libraries"][0]["name"], "Data/Tiles.wzl");
  EXPECT_EQ(j["libraries"][0]["part_ranges"], nlohmann::json::parse("[[0,19],[20,39],[40,49]]"));
  ASSERT_EQ(j["files"].size(), 1u);

  const ProcessResult wrong = Pack({"minipack", "list", site + "/MiniVer.dat", "--password", "PW"});
  ExpectOneLineError(wrong, "password");
  EXPECT_FALSE(nlohmann::json::parse(wrong.out)["inited"].get<bool>());

  // Two libraries that a client would ask for under one name: refused, nothing written.
  ASSERT_EQ(
      Pack({"lib", "synth", "--format", "data", "--images", "3", (dir / "res/Data/Tiles.data").string()}).exit_code, 0);
  ExpectOneLineError(Pack({"site", "build", "--resources", (dir / "res").string(), "--out", (dir / "site2").string(),
                           "--password", "pw"}),
                     "share one name");
  EXPECT_FALSE(std::filesystem::exists(dir / "site2"));
}

}  // namespace
}  // namespace brevlin
