#include "game/client_launch_info.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/base64.h"
#include "crypto/cipher.h"

namespace brevlin {

TLaunchResourceLink ReadLaunchResourceLink(std::span<const std::uint8_t> Record) {
  if (Record.size() != kClientLaunchInfoSize) {
    throw std::invalid_argument("a launch record is " + std::to_string(kClientLaunchInfoSize) + " bytes, not " +
                                std::to_string(Record.size()));
  }
  std::int32_t port = 0;
  std::memcpy(&port, Record.data() + kLaunchLocalPortOffset, sizeof port);
  if (port < 0 || port > 65535) throw std::invalid_argument("the launch record's port is out of range");
  return TLaunchResourceLink{Record[kLaunchEnableMiniOffset] != 0, static_cast<std::uint16_t>(port)};
}

std::vector<std::uint8_t> DecryptLaunchRecord(std::string_view Text, std::string_view LaunchKey) {
  return DecryptStream(Base64Decode(Text), LaunchKey);
}

}  // namespace brevlin
