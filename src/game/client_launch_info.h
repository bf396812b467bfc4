// The launch record TClientLaunchInfo that the launcher hands to every game client it
// starts: 656 bytes, zero-filled, little-endian, enciphered under the launch key and
// Base64-encoded as the client's only command-line argument. Texts are length-prefixed
// 8-bit strings (one length byte, then the room).
//
//   offset width  field
//     0     31    ServerName    (up to 30)
//    31     31    ServerHost    (up to 30, dotted address)
//    62    101    ServerKey     (up to 100)
//   163     33    reserved
//   196     51    ResFolder     (up to 50, with a trailing separator)
//   247      1    alignment
//   248      4    ServerPort    32-bit signed
//   252      1    GameFullScreen
//   253      1    GameVBlank
//   254      1    GameDo3D
//   255      1    EnableMini    use the launcher's local resource server
//   256      4    ScreenWidth   32-bit signed
//   260      4    ScreenHeight  32-bit signed
//   264      4    LocalPort     the local resource server's port (a 16-bit value)
//   268      1    reserved
//   269    256    Extra         (up to 255, always empty)
//   525    128    SecurityFile  (up to 127)
//   653      3    alignment
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brevlin {

inline constexpr std::size_t kClientLaunchInfoSize = 656;
inline constexpr std::size_t kLaunchEnableMiniOffset = 255;
inline constexpr std::size_t kLaunchLocalPortOffset = 264;

// What a game client needs to reach the launcher's resource server.
struct TLaunchResourceLink {
  bool EnableMini = false;
  std::uint16_t LocalPort = 0;
};

// Reads the link from a deciphered record; throws std::invalid_argument when the record
// is not 656 bytes long or its port is not a 16-bit value.
TLaunchResourceLink ReadLaunchResourceLink(std::span<const std::uint8_t> Record);

// Deciphers the command-line text (Base64 of the enciphered record) under LaunchKey.
// Throws CipherError on text that is not Base64 or too short to be enciphered.
std::vector<std::uint8_t> DecryptLaunchRecord(std::string_view Text, std::string_view LaunchKey);

}  // namespace brevlin
