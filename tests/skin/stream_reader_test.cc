// The reader on damaged and hostile streams: each fault is reported with the offset where it
// sits, limits hold before anything large is allocated, and a partial read keeps what came
// before the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "catch_error.h"
#include "ui/skin/stream_reader.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;
using ::testing::HasSubstr;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// "TPF0", TuForm "F" with one property "P" (its value at offset 15).
const std::string kHead =
    "TPF0\x06TuForm\x01"
    "F\x01P"s;

TEST(ComponentStreamReader, FaultsNameTheirOffset) {
  struct Case {
    const char* label;
    std::string stream;
    std::size_t offset;
    const char* message;
  };
  const Case cases[] = {
      {"no signature", "TPF1\x06TuForm\x00\x00\x00"s, 0, "no TPF0"},
      {"empty", "", 0, "no TPF0"},
      {"cut inside the class name", "TPF0\x06TuF"s, 5, "ends inside"},
      {"no class name", "TPF0\x00\x00\x00\x00"s, 5, "without a class name"},
      {"unknown flags", "TPF0\xF8\x06TuForm\x00\x00\x00"s, 4, "bad object flags"},
      {"prefix without flags", "TPF0\xF0\x06TuForm\x00\x00\x00"s, 4, "bad object flags"},
      {"child position not an integer", "TPF0\xF2\x07\x01x\x06TuForm\x00\x00\x00"s, 5, "child position"},
      {"unknown value type", kHead + "\x16\x00\x00"s, 15, "unknown value type 22"},
      {"property without a value", kHead + "\x00\x00"s, 15, "has no value"},
      {"null inside a list is its end, a missing end is not", kHead + "\x01\x02\x01"s, 18, "ends inside"},
      {"negative size", kHead + "\x0A\xFF\xFF\xFF\xFF"s, 16, "negative size"},
      {"size beyond the stream",
       kHead + "\x0C\x10\x00\x00\x00"
               "ab\x00\x00"s,
       20, "ends inside"},
      {"wide count beyond the stream",
       kHead + "\x12\x04\x00\x00\x00"
               "a\x00\x00\x00\x00\x00"s,
       20, "ends inside"},
      {"collection item without a list", kHead + "\x0E\x02\x01\x09\x00\x00\x00"s, 18, "does not start with a list"},
      {"collection order of 64 bits", kHead + "\x0E\x13\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00"s, 16,
       "order is not an integer"},
      {"bytes after the root", kHead + "\x09\x00\x00\x00"s, 18, "bytes after the root"},
      {"missing end of children", kHead + "\x09\x00"s, 17, "ends inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto e = cases::CatchError<StreamError>([&] { ReadComponentStream(B(c.stream)); });
    ASSERT_TRUE(e) << "read";
    EXPECT_EQ(e->offset(), c.offset) << e->what();
    EXPECT_THAT(e->what(), HasSubstr(c.message));
    EXPECT_THAT(e->what(), HasSubstr("offset " + std::to_string(c.offset)));
  }
}

// Limits: a claimed size over the limit is refused from its size field alone (the stream
// need not hold the bytes), deep nesting stops at the depth limit and long flat streams at
// the node limit.
TEST(ComponentStreamReader, LimitsStopHostileStreams) {
  const StreamLimits small{.max_depth = 4, .max_nodes = 20, .max_value_bytes = 100};
  struct Case {
    const char* label;
    std::string stream;
    const char* message;
  };
  std::string deep_lists = kHead;
  for (int i = 0; i < 10; ++i) deep_lists += '\x01';
  std::string deep_objects = "TPF0"s;
  for (int i = 0; i < 6; ++i) deep_objects += "\x01T\x00\x00"s;  // each opens a child of the last
  std::string many = kHead + "\x01"s;
  for (int i = 0; i < 30; ++i) many += "\x09"s;
  const Case cases[] = {
      {"binary over the limit", kHead + "\x0A\x65\x00\x00\x00"s, "101 bytes is over the limit"},
      {"wide string over the limit", kHead + "\x12\x33\x00\x00\x00"s, "102 bytes is over the limit"},
      {"lists nested too deep", deep_lists, "nested deeper than 4"},
      {"objects nested too deep", deep_objects, "nested deeper than 4"},
      {"too many values", many, "more than 20 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto e = cases::CatchError<StreamError>([&] { ReadComponentStream(B(c.stream), small); });
    ASSERT_TRUE(e) << "read";
    EXPECT_THAT(e->what(), HasSubstr(c.message));
  }
  // The same size field within the limit reads.
  EXPECT_EQ(ReadComponentStream(B(kHead + "\x0A\x02\x00\x00\x00\x07\x08\x00\x00"s), small).properties[0].value.binary,
            (std::vector<std::uint8_t>{7, 8}));
}

// A stream cut inside its third control keeps the root's properties and the two controls
// before it, and the third as far as it got: whole properties only, and only once its
// class and name are read.
TEST(ComponentStreamReader, PartialReadKeepsWhatCameBeforeTheFault) {
  const std::string stream =
      "TPF0\x06TuForm\x08MainForm\x05Width\x03\x63\x03\x00"
      "\x0CTuStartBtton\x05Start\x00\x00"
      "\x07TuLable\x06Status\x00\x00"
      "\x07TuImage\x04"
      "Back\x03Tag\x03\x0F"s;  // cut inside the value of Tag
  const PartialRead partial = ReadComponentStreamPartial(B(stream));
  EXPECT_FALSE(partial.complete);
  EXPECT_NE(partial.error.find("ends inside"), std::string::npos) << partial.error;
  EXPECT_EQ(partial.root.name, "MainForm");
  EXPECT_EQ(partial.root.Find("Width")->value.AsInteger(), 867);
  ASSERT_EQ(partial.root.children.size(), 3u);
  EXPECT_EQ(partial.root.children[0].class_name, "TuStartBtton");
  EXPECT_EQ(partial.root.children[1].name, "Status");
  EXPECT_EQ(partial.root.children[2].name, "Back");
  // The property cut short is not there with half a value.
  EXPECT_EQ(partial.root.children[2].Find("Tag"), nullptr);

  // Cut inside the third control's class name: no nameless control stands in for it.
  const std::string head = stream.substr(0, stream.find("\x07TuImage"));
  const PartialRead cut_name = ReadComponentStreamPartial(B(head + "\x07TuIm"s));
  EXPECT_FALSE(cut_name.complete);
  EXPECT_EQ(cut_name.root.children.size(), 2u);

  const PartialRead whole = ReadComponentStreamPartial(B(stream + "\x27\x00\x00\x00"s));
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.root.children[2].Find("Tag")->value.AsInteger(), 9999);
}

}  // namespace
}  // namespace brevlin::skin
