// Building controls from a component tree: the registry, properties by name (nested ones
// and pictures included), and what happens to what cannot be applied.
#include <gtest/gtest.h>

// A static copy for the test pictures; the kit keeps its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "kit_test_support.h"
#include "skin_test_support.h"
#include "ui/skin/skin_builder.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_picture.h"

namespace brevlin::testing {
namespace {

using skin::Value;
using skin::ValueType;

// Writes a w x h RGB image, every pixel red 200 with green and blue 0, through one of the stb
// writers below and gathers the writer's chunks into a vector. The captureless lambda converts to
// the stbi_write_func pointer, and the final 0 is a stride argument that both adapters drop.
std::vector<std::uint8_t> Encode(int (*write)(stbi_write_func*, void*, int, int, int, const void*, int), int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 0);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200;  // red
  std::vector<std::uint8_t> out;
  write(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 3, rgb.data(), 0);
  return out;
}

// Gives the BMP and JPEG writers one signature so Encode can take either.
int WriteBmp(stbi_write_func* f, void* c, int w, int h, int n, const void* d, int) {
  return stbi_write_bmp_to_func(f, c, w, h, n, d);
}
int WriteJpg(stbi_write_func* f, void* c, int w, int h, int n, const void* d, int) {
  return stbi_write_jpg_to_func(f, c, w, h, n, d, 95);
}

class SkinBuilderTest : public SkinFormTest {};

// Each registered name must produce a control reporting that same name, except TuForm, which
// yields null. A name outside the registry, or one differing only in case, also yields null.
TEST_F(SkinBuilderTest, EveryRegisteredClassMakesItsOwnControl) {
  for (std::string_view name : kSkinClassNames) {
    auto made = CreateSkinComponent(name, state);
    if (name == "TuForm") {
      EXPECT_EQ(made, nullptr) << "a form is only ever a skin's root";
      continue;
    }
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->ClassName(), name);
  }
  EXPECT_EQ(CreateSkinComponent("TButton", state), nullptr);
  EXPECT_EQ(CreateSkinComponent("tulable", state), nullptr) << "class names are exact";
}

// Real encoded files are wrapped with and without the int32 size, and each must come back with the
// right format and dimensions. A stored PNG cut in half must fail and set an error text. A length
// byte of 40 with a single byte after it must fail too.
TEST_F(SkinBuilderTest, PictureDataOfEachStoredFormDecodes) {
  const auto png = SolidPng(5, 3, kit::Color::Rgb(0, 0, 255));
  const auto bmp = Encode(WriteBmp, 6, 4);
  const auto jpg = Encode(WriteJpg, 16, 8);
  const auto gif = kit::testing::MakeGif(7, 2, {kit::Color::Rgb(0, 255, 0)}, {10});
  struct Case {
    const char* class_name;
    const std::vector<std::uint8_t>* file;
    bool size_prefix;
    kit::ImageFormat format;
    kit::Size size;
  };
  const Case cases[] = {
      {"TPngImage", &png, false, kit::ImageFormat::kPng, {5, 3}},
      {"TPngImage", &png, true, kit::ImageFormat::kPng, {5, 3}},
      {"TBitmap", &bmp, true, kit::ImageFormat::kBmp, {6, 4}},
      {"TJPEGImage", &jpg, true, kit::ImageFormat::kJpeg, {16, 8}},
      {"TGIFImage", &gif, false, kit::ImageFormat::kGif, {7, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + (c.size_prefix ? " with size" : ""));
    auto picture = DecodeSkinPicture(PictureData(c.class_name, *c.file, c.size_prefix).binary);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->format, c.format);
    EXPECT_EQ(picture->size(), c.size);
  }
  std::string error;
  auto cut = PictureData("TPngImage", png, false).binary;
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(DecodeSkinPicture(cut, &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DecodeSkinPicture(std::vector<std::uint8_t>{40, 'T'}).has_value()) << "class name past the end";
}

TEST_F(SkinBuilderTest, PublishedPropertiesApplyByNameNestedOnesIncluded) {
  const auto png = SolidPng(40, 20, kit::Color::Rgb(10, 20, 30));
  const auto hot = SolidPng(40, 20, kit::Color::Rgb(90, 90, 90));
  // Colours are stored with red in the low byte, so 0x00302010 reads as Rgb(0x10, 0x20, 0x30) and
  // 0x00112233 as Rgb(0x33, 0x22, 0x11). Dotted names such as Margins.Left and Picture.Data reach
  // nested objects. Tag 70000 and Top -5 check that values beyond 16 bits and below zero survive.
  const skin::Object root =
      Obj("TMainForm", "MainForm",
          {Prop("Caption", Str("泽恩登录器")), Prop("ClientWidth", Value::Integer(600)),
           Prop("ClientHeight", Value::Integer(300)), Prop("Color", Value::Integer(0x00302010)),
           Prop("TransparentColorValue", Value::Integer(0x00302010))},
          {
              Obj("TuURLButton", "PayButton",
                  {Prop("Left", Value::Integer(10)), Prop("Top", Value::Integer(-5)), Prop("Width", Value::Integer(40)),
                   Prop("Height", Value::Integer(20)), Prop("Tag", Value::Integer(70000)), Prop("Hint", Str("充值")),
                   Prop("Margins.Left", Value::Integer(7)), Prop("Picture.Data", PictureData("TPngImage", png, false)),
                   Prop("PictureHot.Data", PictureData("TPngImage", hot, true)),
                   Prop("URL", Str("http://zenth.example/pay")), Prop("URLKind", Value::Ident("ukPayPage"))}),
              Obj("TuLable", "Title",
                  {Prop("Caption", Value::Text(ValueType::String, "\xB7\xFE\xCE\xF1")),  // 服务 in GBK
                   Prop("Font.Name", Str("Tahoma")), Prop("Font.Height", Value::Integer(-14)),
                   Prop("Font.Color", Value::Ident("clYellow")), Prop("Font.Style", Value::Set({"fsBold"}))}),
              Obj("TuCurProgressBar", "Cur",
                  {Prop("Style", Value::Ident("pbstRed")), Prop("BackgroundColor", Value::Integer(0x00112233)),
                   Prop("Colors.Top", Value::Ident("clLime"))}),
              Obj("TuTreeView", "Servers",
                  {Prop("Color", Value::Integer(static_cast<std::int32_t>(0xFF00000F))),
                   Prop("Font.Size", Value::Integer(9))}),
          });
  auto& f = Load(root);
  EXPECT_EQ(f.title(), "泽恩登录器");
  EXPECT_EQ(std::pair(f.width(), f.height()), std::pair(600, 300));
  EXPECT_EQ(f.color(), kit::Color::Rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(f.transparent_color_value(), kit::Color::Rgb(0x10, 0x20, 0x30));

  // The control made for TuURLButton must be a TuImageButton or derive from it for this cast to
  // succeed.
  auto& pay = Find<TuImageButton>("PayButton");
  EXPECT_EQ(pay.bounds(), (kit::Rect{10, -5, 40, 20}));
  EXPECT_EQ(pay.tag(), 70000);
  EXPECT_EQ(pay.hint(), "充值");
  EXPECT_EQ(pay.margins.left, 7);
  ASSERT_TRUE(pay.picture() && pay.picture_hot());
  EXPECT_EQ(pay.picture()->first().ColorAt(3, 3), kit::Color::Rgb(10, 20, 30));
  EXPECT_EQ(pay.picture_hot()->first().ColorAt(3, 3), kit::Color::Rgb(90, 90, 90));
  EXPECT_EQ(pay.URL(), "http://zenth.example/pay");
  EXPECT_EQ(pay.URLKind(), SkinURLKind::ukPayPage);

  auto& title = Find<TuLable>("Title");
  EXPECT_EQ(title.caption(), "服务");
  // Font.Height -14 becomes a size of 14, clYellow becomes Rgb(255, 255, 0), and the set holding
  // fsBold turns on only the first of the two flags.
  EXPECT_EQ(title.font(), (kit::Font{"Tahoma", 14, kit::Color::Rgb(255, 255, 0), true, false}));

  auto& cur = Find<TuCurProgressBar>("Cur");
  EXPECT_EQ(cur.style(), kit::ProgressStyle::kRed);
  EXPECT_EQ(cur.background_color(), kit::Color::Rgb(0x33, 0x22, 0x11));
  EXPECT_EQ(cur.colors().top, kit::Color::Rgb(0, 255, 0));

  auto& tree = Find<TuTreeView>("Servers");
  // A Color with high byte 0xFF is expected to come out as kFaceColor rather than as an RGB value.
  // A Font.Size of 9 reads back as 12, unlike Font.Height above.
  EXPECT_EQ(tree.color(), kit::kFaceColor);
  EXPECT_EQ(tree.font().size, 12);
}

// Each property that does not apply is dropped on its own. A string for Left leaves 0, Visible and
// URL are ignored on a label, and a string colour leaves the default font colour, yet Top and
// Caption listed after them still apply. Picture data holding a three-byte PNG leaves no picture,
// and Left after it still applies.
TEST_F(SkinBuilderTest, WhatAClassDoesNotPublishOrAValueThatDoesNotFitIsSkipped) {
  const skin::Object root = Obj(
      "TMainForm", "MainForm", {Prop("NoSuchFormProperty", Value::Integer(1))},
      {Obj("TuLable", "Status",
           {Prop("Left", Str("not a number")), Prop("Visible", Value::Bool(false)), Prop("URL", Str("http://x/")),
            Prop("Font.Color", Str("red")), Prop("Top", Value::Integer(33)), Prop("Caption", Str("就绪"))}),
       Obj("TuImage", "Banner",
           {Prop("Picture.Data", Value::Bytes({9, 'T', 'P', 'n', 'g', 'I', 'm', 'a', 'g', 'e', 1, 2, 3})),
            Prop("Left", Value::Integer(5))}),
       Obj("TuStartBtton", "Start", {Prop("URLKind", Value::Ident("ukHomePage")), Prop("Width", Value::Integer(80))})});
  auto& f = Load(root);
  auto& status = Find<TuLable>("Status");
  EXPECT_EQ(status.left(), 0);
  EXPECT_TRUE(status.visible()) << "labels do not publish Visible";
  EXPECT_EQ(status.font().color, kit::DefaultFont().color);
  EXPECT_EQ(status.top(), 33);
  EXPECT_EQ(status.caption(), "就绪");
  auto& banner = Find<TuImage>("Banner");
  EXPECT_EQ(banner.picture(), nullptr);
  EXPECT_EQ(banner.left(), 5);
  // The start button does not take URLKind, but Width after it still applies.
  EXPECT_EQ(Find<TuImageButton>("Start").width(), 80);
  // The skipped properties neither drop nor duplicate a control: the three children are exactly
  // the three components.
  EXPECT_EQ(f.components().size(), 3u);
}

// Reading stops at TPanel with SkinClassError. First stays on the form, while the unknown object,
// its child Inside and the later sibling After are never created.
TEST_F(SkinBuilderTest, AnUnknownClassStopsReadingAndKeepsWhatCameBefore) {
  const skin::Object root = Obj(
      "TMainForm", "MainForm", {},
      {Obj("TuLable", "First"), Obj("TPanel", "Stranger", {}, {Obj("TuLable", "Inside")}), Obj("TuLable", "After")});
  auto& f = NewForm();
  EXPECT_THROW(BuildSkin(f, root, state), SkinClassError);
  ASSERT_EQ(f.components().size(), 1u);
  EXPECT_EQ(f.components()[0]->AsWidget().name(), "First");
}

// Components are counted depth first: a parent, then its children, then the next sibling. A
// child's position is relative to its parent, so Left 5 inside a tree at 100 gives window x 105.
TEST_F(SkinBuilderTest, ChildObjectsSitInTheirParentAndCountInCreationOrder) {
  const skin::Object root = Obj("TMainForm", "MainForm", {},
                                {Obj("TuTreeView", "Tree", {Prop("Left", Value::Integer(100))},
                                     {Obj("TuLable", "Note", {Prop("Left", Value::Integer(5))})}),
                                 Obj("TuImage", "Logo")});
  auto& f = NewForm();
  BuildSkin(f, root, state);
  std::vector<std::string> order;
  for (auto* c : f.components()) order.push_back(c->AsWidget().name());
  EXPECT_EQ(order, (std::vector<std::string>{"Tree", "Note", "Logo"}));
  auto& note = Find<TuLable>("Note");
  EXPECT_EQ(note.parent(), f.FindByName("Tree"));
  EXPECT_EQ(note.WindowRect().x, 105);
}

// Item a carries no order value and item b an Int8 order of 1, and both read back in stored order.
// Fields an item lacks keep their defaults, an empty path and ZLib false, and the Unknown property
// on b is ignored.
TEST_F(SkinBuilderTest, TheFormKeepsItsEmbeddedFileItems) {
  skin::CollectionItem a{std::nullopt,
                         {Prop("Path", Str("data/")), Prop("FileName", Str("地图.wzl")),
                          Prop("ZLib", Value::Bool(true)), Prop("Replace", Value::Bool(false))}};
  skin::CollectionItem b{
      skin::StoredInteger{ValueType::Int8, 1},
      {Prop("FileName", Str("readme.txt")), Prop("Replace", Value::Bool(true)), Prop("Unknown", Value::Integer(3))}};
  auto& f = Load(Obj("TMainForm", "MainForm", {Prop("EmbeddedFiles", Value::Collection({a, b}))}));
  EXPECT_EQ(f.EmbeddedFiles(),
            (std::vector<TEmbeddedFileItem>{{"data/", "地图.wzl", true, false}, {"", "readme.txt", false, true}}));
}

}  // namespace
}  // namespace brevlin::testing
