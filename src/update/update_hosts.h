// The outside services behind net-disk and album sources. Their hosts are settings so
// that a test (or an operator's check run) can put a look-alike on loopback.
#pragma once

#include <string>

namespace brevlin {

struct UpdateHosts {
  // Serves "/share/downloadfile?nid=...&shorturl=..." for 360 net-disk shares.
  std::string NetDisk360 = "http://yunpan.360.cn";
  // Serves "/picture/detail/<picSign>" for photo-album sources.
  std::string Album = "http://xiangce.baidu.com";
};

}  // namespace brevlin
