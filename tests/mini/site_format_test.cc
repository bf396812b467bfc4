// The resource site's file format, as the builder writes it and the launcher reads it.
#include "mini/site_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "base/zlib_codec.h"
#include "crypto/md5.h"

namespace brevlin {
namespace {

// Each backslash in a part name becomes '/', and the part is placed one folder deeper, in a folder
// named after its file name without the extension: "Top.data12" gives "Top/Top.data12", and a name
// that is not ASCII is handled the same way.
TEST(SiteFormat, PartsLieInAFolderNamedAfterTheirLibrary) {
  struct Case {
    const char* part;
    const char* path;
  };
  const Case cases[] = {
      {"Data\\Vorgue.wzl3", "Data/Vorgue/Vorgue.wzl3"},
      {"Top.data12", "Top/Top.data12"},
      {"A/B\\怪物.wzl0", "A/B/怪物/怪物.wzl0"},
  };
  for (const Case& c : cases) EXPECT_EQ(SitePartPath(c.part), c.path) << c.part;
}

TEST(SiteFormat, AFileIsItsLengthAndDigestThenItsZlibStream) {
  const std::string content(5000, 'x');
  const std::string md5 = Md5Hex(AsBytes(content));
  const Bytes body = PackSiteFile(AsBytes(content), md5);
  // The prefix is the 4-byte length followed by the hex digest, so a packed body must be longer
  // than the prefix.
  ASSERT_GT(body.size(), kSiteFilePrefixSize);
  std::uint32_t length = 0;
  // The length is copied straight from the first four bytes, in host byte order.
  std::memcpy(&length, body.data(), 4);
  EXPECT_EQ(length, content.size());
  EXPECT_EQ(std::string(body.begin() + 4, body.begin() + kSiteFilePrefixSize), md5);
  EXPECT_EQ(ZlibInflate(std::span(body).subspan(kSiteFilePrefixSize), 1 << 20), Bytes(content.begin(), content.end()));
  EXPECT_EQ(UnpackSiteFile(body, content.size()), Bytes(content.begin(), content.end()));

  // The expected size works as a limit: one byte short of the real content makes inflation throw
  // ZlibError.
  EXPECT_THROW(UnpackSiteFile(body, content.size() - 1), ZlibError);
  // A body shorter than the prefix fails before any inflation.
  EXPECT_THROW(UnpackSiteFile(std::span(body).first(kSiteFilePrefixSize - 1), 1 << 20), std::runtime_error);
  // A digest that is not full length is refused when packing.
  EXPECT_THROW(PackSiteFile(AsBytes(content), "short"), std::invalid_argument);
}

}  // namespace
}  // namespace brevlin
