// The configuration trailer: the last 1,408 bytes of the launcher file hold a
// 1,392-byte TEmbeddedConfig record enciphered twice (key B inside, key A outside).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "crypto/cipher.h"
#include "crypto/keys.h"

namespace brevlin {

inline constexpr std::size_t kEmbeddedConfigSize = 1392;
inline constexpr std::size_t kTrailerSize = kEmbeddedConfigSize + 2 * kCipherOverhead;  // 1408

// Texts are UTF-8 here; in the record they are short strings in code page 936.
struct TEmbeddedConfig {
  std::string ConfigTitle;     // up to 100 bytes
  std::string ServerListURL;   // up to 255 bytes; "local" or "" selects the built-in list
  std::string ServerListURL1;  // up to 255 bytes
  std::string ServerListURL2;  // up to 255 bytes
  bool UseShield = false;
  std::string ShieldInfoURL;   // up to 255 bytes
  std::string ShieldInfoURL1;  // up to 255 bytes
  std::int32_t SkinSize = 0;
  std::int32_t SkinOffset = 0;

  // Exactly "local" in lower case, or empty: the built-in server list.
  bool UsesBuiltinServerList() const { return ServerListURL.empty() || ServerListURL == "local"; }

  friend bool operator==(const TEmbeddedConfig&, const TEmbeddedConfig&) = default;
};

class TrailerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using EmbeddedConfigRecord = std::array<std::uint8_t, kEmbeddedConfigSize>;

// The record bytes. Throws TrailerError naming the field when a text does not fit its
// room or has no code page 936 form, or a skin value is negative.
EmbeddedConfigRecord PackEmbeddedConfig(const TEmbeddedConfig& config);
// Throws TrailerError naming the field when the record cannot come from a builder: a
// text longer than its room or not code page 936, a flag other than 0 or 1, a negative
// skin value. A trailer under other keys deciphers to such a record.
TEmbeddedConfig UnpackEmbeddedConfig(std::span<const std::uint8_t, kEmbeddedConfigSize> record);

// Throws TrailerError unless the skin lies within the file's first `bytes_before_trailer`
// bytes.
void CheckSkinPlacement(const TEmbeddedConfig& config, std::uint64_t bytes_before_trailer);

// The 1,408 trailer bytes of a configuration, and back (throws TrailerError or CipherError).
Bytes SealTrailer(const TEmbeddedConfig& config, const KeySet& keys);
TEmbeddedConfig OpenTrailer(std::span<const std::uint8_t> trailer, const KeySet& keys);

// Reads and deciphers the trailer at the end of `file` and checks it (see above and
// CheckSkinPlacement). Throws on any failure.
TEmbeddedConfig ReadTrailerOfFile(const std::filesystem::path& file, const KeySet& keys);

// Fills Config from the trailer of the running executable. Never throws: on failure it
// logs, asks the application to end (AppState::TerminateRequested) and leaves Config
// all zero.
void ReadEmbeddedConfig(TEmbeddedConfig& Config);

// Reads the trailer of `file` with the built-in keys, with the failure handling of
// ReadEmbeddedConfig; returns false when it failed.
bool ReadEmbeddedConfigFrom(const std::filesystem::path& file, TEmbeddedConfig& Config);

}  // namespace brevlin
