#include "base/short_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace brevlin {
namespace {

TEST(ShortString, CutsAtTheRoomInBytesAndZeroesTheRest) {
  TShortString<4> s;
  std::fill(std::begin(s.Text), std::end(s.Text), '\xEE');  // leftovers of an earlier text
  s.Assign("ab");
  EXPECT_EQ(s.Len, 2);
  EXPECT_EQ(s.View(), "ab");
  EXPECT_EQ(s.Text[2], 0);
  EXPECT_EQ(s.Text[3], 0);
  s.Assign("abcdef");
  EXPECT_EQ(s.Len, 4);
  EXPECT_EQ(s.View(), "abcd");
  s.Assign("a\xB0\xA1\xB0\xA1");  // "a" and two code page 936 characters: the second is cut in half
  EXPECT_EQ(s.View(), "a\xB0\xA1\xB0");
  s.Len = 200;  // damaged length byte
  EXPECT_EQ(s.View().size(), 4u);
}

TEST(ShortString, HasTheLayoutOfTheRecordsItTravelsIn) {
  static_assert(sizeof(TShortString<43>) == 44);
  static_assert(std::is_trivially_copyable_v<TShortString<43>>);
  TShortString<17> s;
  EXPECT_EQ(s.Len, 0);
  EXPECT_EQ(s.View(), "");
}

}  // namespace
}  // namespace brevlin
