// The launch record TClientLaunchInfo that the launcher hands to every game client it
// starts: 656 bytes, zero-filled, little-endian, enciphered under the launch key and
// Base64-encoded as the client's only command-line argument. Texts are length-prefixed
// 8-bit (code page 936) strings: one length byte, then the room. The launcher cuts them
// between characters, so a client never reads half of a two-byte character.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "state/launcher_state.h"

namespace brevlin {

#pragma pack(push, 1)
struct TClientLaunchInfo {
  TShortString<30> ServerName;
  TShortString<30> ServerHost;  // dotted address
  TShortString<100> ServerKey;
  std::uint8_t Reserved1[33] = {};
  TShortString<50> ResFolder;  // with a trailing separator
  std::uint8_t Align1 = 0;
  std::int32_t ServerPort = 0;
  std::uint8_t GameFullScreen = 0;
  std::uint8_t GameVBlank = 0;
  std::uint8_t GameDo3D = 0;
  std::uint8_t EnableMini = 0;  // use the launcher's local resource server
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
  std::int32_t LocalPort = 0;  // the local resource server's port (a 16-bit value)
  std::uint8_t Reserved2 = 0;
  TShortString<255> Extra;  // always empty
  TShortString<127> SecurityFile;
  std::uint8_t Align2[3] = {};
};
#pragma pack(pop)

inline constexpr std::size_t kClientLaunchInfoSize = 656;
inline constexpr std::size_t kLaunchEnableMiniOffset = 255;
inline constexpr std::size_t kLaunchLocalPortOffset = 264;

// The game clients read these bytes at these places; the record is copied as it lies in
// memory, which is their byte order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TClientLaunchInfo) == kClientLaunchInfoSize);
static_assert(offsetof(TClientLaunchInfo, ServerName) == 0);
static_assert(offsetof(TClientLaunchInfo, ServerHost) == 31);
static_assert(offsetof(TClientLaunchInfo, ServerKey) == 62);
static_assert(offsetof(TClientLaunchInfo, Reserved1) == 163);
static_assert(offsetof(TClientLaunchInfo, ResFolder) == 196);
static_assert(offsetof(TClientLaunchInfo, ServerPort) == 248);
static_assert(offsetof(TClientLaunchInfo, GameFullScreen) == 252);
static_assert(offsetof(TClientLaunchInfo, GameVBlank) == 253);
static_assert(offsetof(TClientLaunchInfo, GameDo3D) == 254);
static_assert(offsetof(TClientLaunchInfo, EnableMini) == kLaunchEnableMiniOffset);
static_assert(offsetof(TClientLaunchInfo, ScreenWidth) == 256);
static_assert(offsetof(TClientLaunchInfo, ScreenHeight) == 260);
static_assert(offsetof(TClientLaunchInfo, LocalPort) == kLaunchLocalPortOffset);
static_assert(offsetof(TClientLaunchInfo, Extra) == 269);
static_assert(offsetof(TClientLaunchInfo, SecurityFile) == 525);
static_assert(offsetof(TClientLaunchInfo, Align2) == 653);

// What goes into a record besides the selected server and the game settings. Texts are
// UTF-8 (the server's key is 8-bit text already, see TSelectedServer).
struct TLaunchRecordInputs {
  std::string ResFolder;  // the server information's resource folder
  bool EnableMini = false;
  std::uint16_t LocalPort = 0;
  std::string SecurityFile;
};

TClientLaunchInfo MakeClientLaunchInfo(const TSelectedServer& Server, const TGameSettings& Settings,
                                       const TLaunchRecordInputs& Inputs);

std::vector<std::uint8_t> LaunchRecordBytes(const TClientLaunchInfo& Record);

// A deciphered record read back, texts in UTF-8.
struct TLaunchRecordFields {
  std::string ServerName, ServerHost, ServerKey, ResFolder, Extra, SecurityFile;
  std::int32_t ServerPort = 0, ScreenWidth = 0, ScreenHeight = 0, LocalPort = 0;
  bool GameFullScreen = false, GameVBlank = false, GameDo3D = false, EnableMini = false;
};

// Throws std::invalid_argument when the record is not 656 bytes long.
TLaunchRecordFields ReadClientLaunchInfo(std::span<const std::uint8_t> Record);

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
