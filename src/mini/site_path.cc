#include "mini/site_path.h"

#include "imagelib/path_names.h"

namespace brevlin {

std::string SitePathOf(const TMiniResRequest& Request) {
  std::string path;
  if (Request._Type == rqImagePart) {
    const std::string name = ExtractFileName(Request.FileName);
    const std::string ext = ExtractFileExt(name);
    const std::string base = name.substr(0, name.size() - ext.size());
    path = ExtractFilePath(Request.FileName) + base + "/" + base + ext;
  } else {
    path = Request.FileName;
  }
  return NormalizeSeparators(path);
}

std::string EncodeUrlPath(std::string_view Path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Path.size());
  for (const char c : Path) {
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
