// Exits 0 when a PNG shows a real picture: enough distinct colours and no single colour
// covering nearly all of it. Used by the smoke test of the demo under Xvfb.
#include <cstdio>
#include <map>

#include "ui/kit/image.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_not_blank FILE WIDTH HEIGHT\n");
    return 2;
  }
  std::string error;
  auto pic = brevlin::kit::LoadPicture(argv[1], &error);
  if (!pic) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const auto& img = pic->first();
  if (img.width() != std::atoi(argv[2]) || img.height() != std::atoi(argv[3])) {
    std::fprintf(stderr, "%s: %dx%d, expected %sx%s\n", argv[1], img.width(), img.height(), argv[2], argv[3]);
    return 1;
  }
  std::map<brevlin::kit::Pixel, long> counts;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) ++counts[img.at(x, y)];
  }
  long top = 0;
  for (auto& [px, n] : counts) top = std::max(top, n);
  const long total = static_cast<long>(img.width()) * img.height();
  std::printf("%s: %zu colours, the most common covers %ld of %ld pixels\n", argv[1], counts.size(), top, total);
  if (counts.size() < 64 || top > total * 9 / 10) {
    std::fprintf(stderr, "%s looks blank\n", argv[1]);
    return 1;
  }
  return 0;
}
