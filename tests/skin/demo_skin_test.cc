// The demo skin as the build compiled it: every control class is in it, it loads and
// wires like any skin, and it looks like its reviewed picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "kit_test_support.h"
#include "skin_test_support.h"
#include "ui/skin/skin_builder.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_preview.h"

namespace brevlin::testing {
namespace {

std::vector<std::uint8_t> DemoSkin() {
  std::ifstream in(BREVLIN_DEMO_SKIN, std::ios::binary);
  EXPECT_TRUE(in) << BREVLIN_DEMO_SKIN;
  return {std::istreambuf_iterator<char>(in), {}};
}

class DemoSkinTest : public SkinFormTest {};

TEST_F(DemoSkinTest, HasEveryControlClassAndLoadsWired) {
  auto& f = LoadStored(DemoSkin(), SkinKey());
  std::multiset<std::string> classes;
  for (auto* c : f.components()) classes.insert(std::string(c->ClassName()));
  for (std::string_view name : kSkinClassNames) {
    if (name == "TuForm" || name == "TuImageButton") continue;  // the root; the base of the kinds
    EXPECT_TRUE(classes.count(std::string(name))) << name;
  }
  EXPECT_EQ(classes.count("TuURLButton"), 3u);
  EXPECT_EQ(std::pair(f.width(), f.height()), std::pair(867, 461));
  EXPECT_FALSE(Find<TuImageButton>("StartButton").enabled());
  // On a 32-bit display the soft-edged picture goes to the backdrop, the emblem plays.
  EXPECT_EQ(Find<TuImage>("Backdrop").tag(), kBackdropImageTag);
  auto& emblem = Find<TuImage>("Emblem");
  EXPECT_TRUE(emblem.animate());
  EXPECT_EQ(emblem.tag(), kBackdropImageTag) << "every visible image is handed over";
}

TEST_F(DemoSkinTest, LooksLikeItsReviewedPicture) {
  auto& f = LoadStored(DemoSkin(), SkinKey());
  const SkinSample sample = FillSampleContent(f);
  Pump();
  kit::testing::ExpectGolden(ComposeSkinView(f), "demo_skin");
}

TEST_F(DemoSkinTest, OnlyA32BitDisplayHandsThePicturesToTheBackdrop) {
  for (int bits : {32, 16}) {
    SCOPED_TRACE(bits);
    host.bits_per_pixel = bits;
    auto& f = LoadStored(DemoSkin(), SkinKey());
    EXPECT_EQ(Find<TuImage>("Backdrop").visible(), bits != 32);
    f.PaintIfDirty();
    // The title band: the bare window colour when the backdrop draws it, else the picture.
    EXPECT_EQ(f.frame().ColorAt(430, 30) == f.color(), bits == 32);
  }
}

TEST_F(DemoSkinTest, TheBareWindowIsAHoleAndTheControlsAreSolid) {
  auto& f = LoadStored(DemoSkin(), SkinKey());
  Pump();
  const auto& shape = host.Find(Id(f))->shape();
  ASSERT_TRUE(shape) << "the main window keys out its colour";
  EXPECT_FALSE(shape->Solid({430, 30})) << "the title band, drawn by the backdrop";
  // Labels and images take no mouse; every other control must, so it must not be a hole
  // where a click aims.
  for (SkinComponent* c : f.components()) {
    const kit::Widget& w = c->AsWidget();
    if (!w.IsVisibleInTree() || dynamic_cast<TuLable*>(c) || dynamic_cast<TuImage*>(c)) continue;
    const kit::Rect r = w.WindowRect();
    EXPECT_TRUE(shape->Solid({r.x + r.width / 2, r.y + r.height / 2})) << w.name();
  }
}

}  // namespace
}  // namespace brevlin::testing
