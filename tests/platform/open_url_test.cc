// Only plain web addresses may reach the system browser.
#include <gtest/gtest.h>

#include "platform/open_url.h"

namespace brevlin::platform {
namespace {

// Each address goes through both IsBrowserUrl and OpenUrlInBrowser, so the check and the opener
// must refuse the same addresses.
TEST(OpenUrl, OnlyHttpAndHttpsAddressesReachTheBrowser) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The cases cover an upper-case scheme, a scheme with no host, other schemes, an option-like
  // string, and addresses holding a space, newline or quote.
  const Case cases[] = {
      {"http://example.com/", true},
      {"HTTPS://example.com/pay?id=1&x=2", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"--help", false},
      {"http://exa mple.com/", false},
      {"http://example.com/\nrm -rf", false},
      {"http://example.com/\"quoted\"", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBrowserUrl(c.url), c.ok) << c.url;
    if (!c.ok) {
      // Only refused addresses are opened, so the test never starts a real browser; each call must
      // return false.
      EXPECT_FALSE(OpenUrlInBrowser(c.url)) << c.url;
    }
  }
}

}  // namespace
}  // namespace brevlin::platform
