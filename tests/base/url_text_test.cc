// Addresses shown to people lose their password and nothing else.
#include "base/url_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brevlin {
namespace {

TEST(UrlWithoutPassword, HidesThePasswordOnly) {
  struct Case {
    std::string_view url, shown;
  };
  const Case cases[] = {
      {"ftp://user:secret@host/dir/file.zip", "ftp://user:***@host/dir/file.zip"},
      {"ftp://user:secret@host:2121/file", "ftp://user:***@host:2121/file"},
      // An unescaped "@" inside the password: the user part ends at the last one.
      {"ftp://user:p@ss@host/file", "ftp://user:***@host/file"},
      {"http://user:secret@host", "http://user:***@host"},
      {"ftp://user:@host/file", "ftp://user:***@host/file"},
      // No password: nothing to hide.
      {"ftp://user@host/file", "ftp://user@host/file"},
      {"ftp://host/file", "ftp://host/file"},
      // An "@" or ":" after the host belongs to the path, not to a user part.
      {"http://host/a:b@c", "http://host/a:b@c"},
      {"http://host:8080/?mail=a:b@c", "http://host:8080/?mail=a:b@c"},
      {"not an address", "not an address"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlWithoutPassword(c.url), c.shown) << c.url;
}

}  // namespace
}  // namespace brevlin
