// The enumerations of the server information. The text format stores them by value
// name, so each type carries its names in ordinal order (ValueNames).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace brevlin {

// Where an update file comes from: which download tool fetches it.
enum TupDownKind : std::uint8_t { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };

// When an update file is fetched: before the game may start, in the background, on demand.
enum TutDownType : std::uint8_t { dtSystem, dtBackground, dtDownIfNeed };

// The game window size the operator imposes (dsNormal keeps the player's choice).
enum TDisplaySize : std::uint8_t { dsNormal, ds1024, ds800 };

inline constexpr std::array<std::string_view, 5> kDownKindNames = {"dkHttp", "dkBAIDUNetDisk", "dt360NetDisk", "dkFtp",
                                                                   "dkAlbum"};
inline constexpr std::array<std::string_view, 3> kDownTypeNames = {"dtSystem", "dtBackground", "dtDownIfNeed"};
inline constexpr std::array<std::string_view, 3> kDisplaySizeNames = {"dsNormal", "ds1024", "ds800"};
inline constexpr std::array<std::string_view, 2> kBooleanNames = {"False", "True"};

// Value names in ordinal order; found by overload on the enumeration type.
constexpr std::span<const std::string_view> ValueNames(TupDownKind) { return kDownKindNames; }
constexpr std::span<const std::string_view> ValueNames(TutDownType) { return kDownTypeNames; }
constexpr std::span<const std::string_view> ValueNames(TDisplaySize) { return kDisplaySizeNames; }

}  // namespace brevlin
