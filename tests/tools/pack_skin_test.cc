// brevlin-pack skin compile|decompile as an operator runs them: pictures go in from files
// and come out as files, a decompiled skin compiles to the same bytes, and every fault is
// one line that names the file, the line, the object and the property.
#include <gtest/gtest.h>

#include "crypto/keys.h"
#include "pack_process.h"
#include "support/temp_dir.h"
#include "ui/skin/picture_data.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/stream_reader.h"

namespace brevlin {
namespace {

using testing::ExpectOneLineError;
using testing::Pack;
using testing::ReadFile;

// Only the signatures matter to the compiler; the rest stands for the image.
const std::string kPng = "\x89PNG\r\n\x1A\n-png-bytes-";
const std::string kBmp = "BM-bitmap-bytes-";

// A skin source in the operator's text form: a non-ASCII caption, a collection property, and one
// child whose two pictures are given as file paths relative to the source, one of them containing
// a space; compile turns each .File property into a stored .Data property.
const char kSource[] =
    "object MainForm: TuForm\n"
    "  ClientWidth = 867\n"
    "  Caption = '启动器'\n"
    "  EmbeddedFiles = <\n"
    "    item\n"
    "      Path = 'data'\n"
    "      ZLib = True\n"
    "    end>\n"
    "  object Start: TuStartBtton\n"
    "    Picture.File = 'images/start.png'\n"
    "    PictureHot.File = 'images/start hot.bmp'\n"
    "    Left = 700\n"
    "  end\n"
    "end\n";

// Reads the whole compiled file, unseals it with the skin key from the test keys file and parses
// the component stream back into an object tree, so the assertions see what was actually stored
// rather than the text.
skin::Object ReadStoredSkin(const std::filesystem::path& file) {
  const std::string sealed = ReadFile(file);
  const KeySet keys = KeySet::FromFile(BREVLIN_KEYS_FILE_FOR_TESTS);
  return skin::ReadComponentStream(skin::OpenSkin(AsBytes(sealed), keys.skin));
}

TEST(PackSkin, CompileDecompileCompileGivesTheSameBytes) {
  testing::TempDir dir;
  const auto source = dir.Write("src/skin.txt", kSource);
  dir.Write("src/images/start.png", kPng);
  dir.Write("src/images/start hot.bmp", kBmp);
  const std::string first = (dir / "first.skin").string(), second = (dir / "second.skin").string();

  const auto compiled = Pack({"skin", "compile", source.string(), "--out", first});
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  // The pictures went in as stored picture data, in the layout of their class.
  const skin::Object root = ReadStoredSkin(first);
  // The root is MainForm and its only child object is Start; the EmbeddedFiles collection is a
  // property and adds no child.
  ASSERT_EQ(root.children.size(), 1u);
  const skin::Object& start = root.children[0];
  ASSERT_NE(start.Find("Picture.Data"), nullptr);
  // The expected value is built with the same encoder, from the PNG kind and the unchanged file
  // bytes.
  EXPECT_EQ(start.Find("Picture.Data")->value.binary, skin::EncodePictureData(skin::PictureKind::Png, AsBytes(kPng)));
  ASSERT_NE(start.Find("PictureHot.Data"), nullptr);
  // The bitmap is checked the other way round, by decoding the stored data, so both directions of
  // the picture layout are covered.
  const auto hot = skin::DecodePictureData(start.Find("PictureHot.Data")->value.binary);
  ASSERT_TRUE(hot);
  EXPECT_EQ(hot->kind, skin::PictureKind::Bitmap);
  EXPECT_EQ(std::string(hot->file.begin(), hot->file.end()), kBmp);
  // The non-ASCII caption must come back as the same UTF-8.
  EXPECT_EQ(root.Find("Caption")->value.TextAsUtf8(), "启动器");

  const auto out_dir = dir / "out";
  const auto decompiled = Pack({"skin", "decompile", first, "--out", out_dir.string()});
  ASSERT_EQ(decompiled.exit_code, 0) << decompiled.err;
  const std::string text = ReadFile(out_dir / "skin.txt");
  EXPECT_NE(text.find("Picture.File = 'images/Start.Picture.png'"), std::string::npos) << text;
  EXPECT_NE(text.find("PictureHot.File = 'images/Start.PictureHot.bmp'"), std::string::npos) << text;
  EXPECT_EQ(ReadFile(out_dir / "images" / "Start.Picture.png"), kPng);
  EXPECT_EQ(ReadFile(out_dir / "images" / "Start.PictureHot.bmp"), kBmp);

  // Identical bytes here also show that the new picture file names do not change the stored data.
  const auto again = Pack({"skin", "compile", (out_dir / "skin.txt").string(), "--out", second});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(ReadFile(second), ReadFile(first));
}

TEST(PackSkin, FaultsAreOneLineNamingWhereTheyAre) {
  testing::TempDir dir;
  dir.Write("images/start.png", kPng);
  dir.Write("images/notes.txt", "not a picture");
  struct Case {
    const char* label;
    std::string source;
    const char* mentions;
  };
  const Case cases[] = {
      {"missing picture file",
       "object F: TuForm\n  object S: TuStartBtton\n    Picture.File = 'images/none.png'\n  end\nend\n",
       "line 3: object S, property Picture.File"},
      {"file that is no picture",
       "object F: TuForm\n  object S: TuStartBtton\n    Picture.File = 'images/notes.txt'\n  end\nend\n",
       "line 3: object S, property Picture.File, images/notes.txt is not a PNG, BMP, GIF or JPEG picture"},
      {"bad value", "object F: TuForm\n  Width = 1\n  Height = Int8(999)\nend\n",
       "line 3: object F, property Height, 999 does not fit Int8"},
      {"short string over 255 bytes", "object F: TuForm\n  Hint = String('" + std::string(300, 'x') + "')\nend\n",
       "object F, property Hint"},
  };
  // Every case overwrites the same skin.txt and targets the same out.skin, and every case fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto source = dir.Write("skin.txt", c.source);
    const auto r = Pack({"skin", "compile", source.string(), "--out", (dir / "out.skin").string()});
    ExpectOneLineError(r, c.mentions);
    // Besides the line, object and property checked through mentions, the message must name the
    // source file.
    EXPECT_NE(r.err.find("skin.txt"), std::string::npos) << r.err;
    // A failed compile leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.skin"));
  }

  // A stored skin under another key does not open: one line, and no half-written folder.
  const auto good = dir.Write("good.txt", "object F: TuForm\nend\n");
  ASSERT_EQ(Pack({"skin", "compile", good.string(), "--out", (dir / "good.skin").string()}).exit_code, 0);
  const auto other_keys = dir.Write("keys.ini", ReadFile(BREVLIN_KEYS_FILE_FOR_TESTS));
  std::string keys_text = ReadFile(other_keys);
  const std::string skin_key = KeySet::FromFile(BREVLIN_KEYS_FILE_FOR_TESTS).skin;
  keys_text.replace(keys_text.find(skin_key), skin_key.size(), "00000000-0000-0000-0000-000000000000");
  dir.Write("keys.ini", keys_text);
  const auto wrong = Pack({"--keys", other_keys.string(), "skin", "decompile", (dir / "good.skin").string(), "--out",
                           (dir / "wrong").string()});
  // The single error line names the stored skin that would not open.
  ExpectOneLineError(wrong, "good.skin");
  EXPECT_FALSE(std::filesystem::exists(dir / "wrong" / "skin.txt"));
}

}  // namespace
}  // namespace brevlin
