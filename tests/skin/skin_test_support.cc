/*
 * Implements the shared skin test helpers: the fake application's call log, builders for component
 * trees and stored picture data, and the fixture that seals a tree and loads it into a fresh main
 * window. Load writes the tree as a component stream, seals it under the built-in skin key, then
 * hands the bytes to a new form and pumps the loop. SetUp points the skin state's application at
 * the fake before each test.
 */
#include "skin_test_support.h"

#include "crypto/keys.h"
#include "ui/kit/font.h"
#include "ui/kit/window.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/stream_writer.h"

namespace brevlin::testing {

// The call is logged and the caller's enabled state captured before the optional throw, so a
// failing action still shows up in both lists.
void FakeApplication::Record(const std::string& call) {
  calls.push_back(call);
  if (caller) caller_enabled.push_back(caller->enabled());
  if (fail) throw std::runtime_error("the action failed");
}

skin::Property Prop(std::string name, skin::Value value) { return {std::move(name), std::move(value)}; }

skin::Value Str(std::string_view utf8) { return skin::Value::Text(skin::ValueType::Utf8String, utf8); }

skin::Object Obj(std::string class_name, std::string name, std::vector<skin::Property> props,
                 std::vector<skin::Object> children) {
  skin::Object o;
  o.class_name = std::move(class_name);
  o.name = std::move(name);
  o.properties = std::move(props);
  o.children = std::move(children);
  return o;
}

std::vector<std::uint8_t> SolidPng(int w, int h, kit::Color c) {
  return kit::EncodePng(kit::Image(w, h, kit::Premultiply(c)));
}

// The lead byte is the name's length, and the cast keeps only its low 8 bits. The size is written
// low byte first, so a 12-byte file gives 0C 00 00 00.
skin::Value PictureData(std::string_view class_name, const std::vector<std::uint8_t>& file, bool size_prefix) {
  std::vector<std::uint8_t> data;
  data.push_back(static_cast<std::uint8_t>(class_name.size()));
  data.insert(data.end(), class_name.begin(), class_name.end());
  if (size_prefix) {
    const auto n = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  }
  data.insert(data.end(), file.begin(), file.end());
  return skin::Value::Bytes(std::move(data));
}

// The four position properties come first, so any of them repeated in more appears after them in
// the list.
skin::Object At(std::string cls, std::string name, int left, int top, int width, int height,
                std::vector<skin::Property> more) {
  using skin::Value;
  std::vector<skin::Property> props = {Prop("Left", Value::Integer(left)), Prop("Top", Value::Integer(top)),
                                       Prop("Width", Value::Integer(width)), Prop("Height", Value::Integer(height))};
  props.insert(props.end(), more.begin(), more.end());
  return Obj(std::move(cls), std::move(name), std::move(props));
}

std::string SkinKey() { return KeySet::Builtin().skin; }

std::vector<std::uint8_t> StoredSkin(const skin::Object& root, const std::string& key) {
  return skin::SealSkin(skin::WriteComponentStream(root), key);
}

void SkinFormTest::SetUpTestSuite() {
  // Goldens are drawn with one font file; anything else would change every glyph.
  ASSERT_NE(kit::FontLibrary::Instance().Default(), nullptr) << "no UI font found (install fonts-wqy-microhei)";
  ASSERT_EQ(kit::FontLibrary::Instance().default_path().filename(), "wqy-microhei.ttc");
}

void SkinFormTest::SetUp() { state.AppIntf = &app; }

TMainForm& SkinFormTest::NewForm() {
  form = std::make_unique<TMainForm>(loop, state, &app, &backdrop);
  return *form;
}

TMainForm& SkinFormTest::Load(const skin::Object& root) { return LoadStored(StoredSkin(root, SkinKey()), SkinKey()); }

TMainForm& SkinFormTest::LoadStored(const std::vector<std::uint8_t>& stored, const std::string& key) {
  NewForm().LoadFromSkinBytes(stored, key);
  Pump();
  return *form;
}

// Clicks the centre of the widget in window coordinates: a widget at 20,20 sized 100 x 40 is
// clicked at 70,40.
void SkinFormTest::ClickOn(const kit::Widget& w) {
  const kit::Rect r = w.WindowRect();
  host.Click(Id(*w.window()), {r.x + r.width / 2, r.y + r.height / 2});
  Pump();
}

}  // namespace brevlin::testing
