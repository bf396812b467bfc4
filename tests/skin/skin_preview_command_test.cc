// brevlin-pack skin preview, run as an operator runs it.
#include <gtest/gtest.h>

#include <fstream>

#include "kit_test_support.h"
#include "support/temp_dir.h"
#include "tools/pack_process.h"

namespace brevlin::testing {
namespace {

// Runs the pack tool as its own process on the demo skin and compares the written PNG with the
// stored golden image. A nonzero exit prints the tool's error output.
TEST(SkinPreviewCommand, DrawsTheDemoSkinAsItsReviewedPicture) {
  TempDir dir;
  const auto out = dir / "preview.png";
  const ProcessResult r = Pack({"skin", "preview", BREVLIN_DEMO_SKIN, "--out", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto picture = kit::LoadPicture(out);
  ASSERT_TRUE(picture.has_value());
  kit::testing::ExpectGolden(picture->first(), "demo_skin");
}

// A plain text form description is not a sealed skin. The tool must fail with one error line
// naming the file and write no preview.
TEST(SkinPreviewCommand, RefusesWhatIsNotASkinUnderTheKeys) {
  TempDir dir;
  const auto bogus = dir / "bogus.skin";
  std::ofstream(bogus) << "object MainForm: TuForm\nend\n";
  const auto out = dir / "preview.png";
  ExpectOneLineError(Pack({"skin", "preview", bogus.string(), "--out", out.string()}), "bogus.skin");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace brevlin::testing
