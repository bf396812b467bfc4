/*
 * Turns a queued request into the path its data have on the site, and makes such a path fit to put
 * in a URL.
 */
#include "mini/site_path.h"

#include "imagelib/path_names.h"
#include "mini/site_format.h"

namespace brevlin {

std::string SitePathOf(const TMiniResRequest& Request) {
  const std::string& name = Request.FileName.Text();
  // Only image parts use the folder-per-library layout; every other request keeps its own name,
  // with separators normalized.
  return Request._Type == rqImagePart ? SitePartPath(name) : NormalizeSeparators(name);
}

std::string EncodeUrlPath(std::string_view Path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Path.size());
  for (const char c : Path) {
    // Unsigned bytes keep values of 0x80 and above from giving negative nibble indexes: 0xE4
    // becomes "%E4", and a space "%20".
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace brevlin
