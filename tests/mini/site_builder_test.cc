/*
 * Tests BuildSite, which turns a resources folder into a download site. Each library is cut into
 * part files in a folder named after it, and each other file is written compressed behind a
 * prefix. The site also gets a MiniVer.dat package that opens with the password and a
 * Resource/Ping file. CutParts, which picks the part boundaries, is tested alone. Other cases
 * cover inputs that BuildSite refuses: conflicting or incomplete libraries, a missing folder,
 * download limits and an output inside the resources. Each refusal throws and leaves no output
 * folder.
 */
#include "mini/site_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/zlib_codec.h"
#include "imagelib/library_file.h"
#include "imagelib/library_synth.h"
#include "mini/mini_res_file_info.h"
#include "mini/site_format.h"
#include "mini_fixture.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

// CutParts returns the last block index of each part. By images, 3 per part gives blocks 0-2, 3-5
// and 6-7, so 2, 5, 7.
TEST(CutParts, ByImagesAndByBytes) {
  const std::vector<std::int64_t> sizes = {10, 10, 10, 10, 10, 100, 0, 10};
  EXPECT_THAT(CutParts(sizes, 3, 0), ::testing::ElementsAre(2, 5, 7));
  EXPECT_THAT(CutParts(sizes, 100, 0), ::testing::ElementsAre(7));
  // A part closes before the block that would take it over the limit; a block larger
  // than the limit gets a part of its own.
  EXPECT_THAT(CutParts(sizes, 0, 25), ::testing::ElementsAre(1, 3, 4, 5, 7));
  EXPECT_TRUE(CutParts({}, 3, 0).empty());
}

// 40 images at 16 per part gives parts of 16, 16 and 8 images, so 3 parts with the last ending at
// image 39. The final progress call reports done equal to total.
TEST(SiteBuild, WritesPartsFilesPackageAndPing) {
  TempDir dir;
  TSynthOptions o;
  o.Format = wWZL;
  o.Images = 40;
  std::filesystem::create_directories(dir / "res" / "Data");
  SynthesizeLibrary(dir / "res" / "Data" / "Tiles.wzl", o);
  dir.Write("res/Wav/Hit.wav", "RIFF....");
  TSiteOptions s;
  s.Resources = dir / "res";
  s.Out = dir / "site";
  s.Password = "pw";
  s.ImagesPerPart = 16;
  s.TextKey = TextKey();
  std::int64_t lastDone = -1, lastTotal = -1;
  s.Progress = [&](std::int64_t d, std::int64_t t, std::string_view) {
    lastDone = d;
    lastTotal = t;
  };
  const TSiteSummary summary = BuildSite(s);
  EXPECT_EQ(summary.Libraries, 1);
  EXPECT_EQ(summary.Parts, 3);
  EXPECT_EQ(summary.Files, 1);
  EXPECT_EQ(lastDone, lastTotal);
  for (const char* part : {"Tiles.wzl0", "Tiles.wzl1", "Tiles.wzl2"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "site" / "Data" / "Tiles" / part)) << part;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "site" / "Resource" / "Ping"));
  const std::string packed = ReadFile(dir / "site" / "Wav" / "Hit.wav.z");
  ASSERT_GT(packed.size(), kSiteFilePrefixSize);
  const auto content = ZlibInflate(AsBytes(packed).subspan(kSiteFilePrefixSize), 1 << 20);
  EXPECT_EQ(std::string(content.begin(), content.end()), "RIFF....");

  TMiniResFilePackage p;
  p.LoadPackageFromFile(dir / "site" / "MiniVer.dat", "pw");
  ASSERT_TRUE(p.Inited());
  TImageFilePartInfo* info = nullptr;
  ASSERT_TRUE(p.TryGetImagePartInfo(TResName("Data/Tiles.wzl"), info));
  EXPECT_EQ(info->ImageCount(), 40);
  EXPECT_THAT(info->Parts(), ::testing::SizeIs(3));
  EXPECT_EQ(info->Parts()[2].EndIndex, 39);
  // The listed Hit.wav is found when a sound is asked for as Hit.mp3.
  EXPECT_EQ(p.IncludeSoundFile(TResName("Wav/Hit.mp3")), sfWav);
}

// "dup" holds a .wzl and a .data library of the same name, "nowzx" holds a .wzl without its .wzx,
// and "missing" does not exist.
TEST(SiteBuild, BadInputWritesNothing) {
  TempDir dir;
  TSynthOptions o;
  o.Images = 3;
  std::filesystem::create_directories(dir / "dup");
  SynthesizeLibrary(dir / "dup" / "Same.wzl", o);
  o.Format = wDATA;
  SynthesizeLibrary(dir / "dup" / "Same.data", o);
  std::filesystem::create_directories(dir / "nowzx");
  dir.Write("nowzx/Lone.wzl", std::string(64, '\0'));
  for (const char* res : {"dup", "nowzx", "missing"}) {
    SCOPED_TRACE(res);
    TSiteOptions s;
    s.Resources = dir / res;
    s.Out = dir / (std::string(res) + "-site");
    s.Password = "pw";
    s.TextKey = TextKey();
    EXPECT_THROW(BuildSite(s), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(s.Out));
  }
}

// The operator learns before publishing what the launcher would refuse to download.
TEST(SiteBuild, RefusesPartsAndFilesBeyondTheLaunchersLimits) {
  TempDir dir;
  TSynthOptions o;
  o.Images = 6;
  std::filesystem::create_directories(dir / "res" / "Data");
  SynthesizeLibrary(dir / "res" / "Data" / "Tiles.wzl", o);
  dir.Write("res/Map/0.map", std::string(1000, 'm'));
  std::int64_t largest = 0;
  {
    TLibraryFile library(dir / "res" / "Data" / "Tiles.wzl", "");
    for (std::int32_t i = 0; i < library.ImageCount(); ++i) largest = std::max(largest, library.BlockSize(i));
  }
  ASSERT_GT(largest, 0);
  // Each part holds one image, so the limits are set around the largest single image block.
  const auto block = static_cast<std::uint64_t>(largest);
  struct Case {
    const char* what;
    TDownloadLimits limits;
    bool built;
  };
  const std::uint64_t roomy = 1 << 20;
  // The first limit must take the largest image, and a second limit equal to one block is too
  // small for a part. A third limit of 1000 fails the 1000-byte map file.
  for (const Case& c : {Case{"every image fits", {block, roomy, roomy}, true},
                        Case{"the largest image does not fit its part", {block - 1, roomy, roomy}, false},
                        Case{"a part over the ceiling", {block, block, roomy}, false},
                        Case{"a file that could pass the limit on the site", {block, roomy, 1000}, false}}) {
    SCOPED_TRACE(c.what);
    TSiteOptions s;
    s.Resources = dir / "res";
    s.Out = dir / (std::string("site-") + c.what);
    s.Password = "pw";
    s.ImagesPerPart = 1;
    s.TextKey = TextKey();
    s.Limits = c.limits;
    if (c.built) {
      EXPECT_EQ(BuildSite(s).Parts, 6);
    } else {
      EXPECT_THROW(BuildSite(s), std::runtime_error);
      EXPECT_FALSE(std::filesystem::exists(s.Out));
    }
  }
}

TEST(SiteBuild, ASiteFolderInsideTheResourcesIsRefused) {
  // A second build would pack the first one's parts and package as resource files.
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directories(dir / "res" / "Data");
  TSynthOptions o;
  o.Images = 3;
  SynthesizeLibrary(dir / "res" / "Data" / "Tiles.wzl", o);
  // Output folders refused here: a subfolder, the resources folder itself, and two paths that
  // reach into the resources through "..".
  std::vector<fs::path> inside = {dir / "res" / "site", dir / "res", dir / "res" / "Data" / ".." / "site2",
                                  dir / "other" / ".." / "res" / "site4"};
  // A link to the resources leads inside them too; Wine cannot make one, so there the
  // case is left out.
  std::error_code linked;
  fs::create_directory_symlink(dir / "res", dir / "link", linked);
  if (!linked) inside.push_back(dir / "link" / "site3");
  TSiteOptions s;
  s.Resources = dir / "res";
  s.Password = "pw";
  s.TextKey = TextKey();
  for (const fs::path& out : inside) {
    SCOPED_TRACE(out.string());
    s.Out = out;
    try {
      BuildSite(s);
      ADD_FAILURE() << "built";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("inside the resources folder"));
    }
  }
  std::vector<fs::path> left;
  // After every refusal, only the original library and its index remain under the resources.
  for (const auto& entry : fs::recursive_directory_iterator(dir / "res")) left.push_back(entry.path());
  EXPECT_THAT(left, ::testing::UnorderedElementsAre(dir / "res" / "Data", dir / "res" / "Data" / "Tiles.wzl",
                                                    dir / "res" / "Data" / "Tiles.wzx"));

  // A sibling whose name merely begins like the resources folder is another folder.
  s.Out = dir / "res-site";
  EXPECT_EQ(BuildSite(s).Libraries, 1);
  // So is a folder that holds the resources.
  s.Resources = dir / "res" / "Data";
  s.Out = dir / "res";
  EXPECT_EQ(BuildSite(s).Libraries, 1);
}

}  // namespace
}  // namespace brevlin
