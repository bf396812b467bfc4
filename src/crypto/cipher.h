// The stream cipher behind every stored secret and protected document of the launcher:
// Blowfish keyed by the SHA-256 digest of a key text, CBC with ciphertext stealing, an
// 8-byte initialisation block in front, so a ciphertext is always 8 bytes longer than
// its plaintext. Nothing is authenticated: a wrong key deciphers to garbage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace brevlin {

using Iv = std::array<std::uint8_t, 8>;

// One error for every byte text that does not decipher, a bad Base64 text included.
using CipherError = CodecError;

inline constexpr std::size_t kCipherOverhead = 8;

// Enciphers `plain` under `key`. The initialisation block comes from the system's
// cryptographic random source unless `iv` is given (test vectors, reproducible output).
Bytes EncryptStream(std::span<const std::uint8_t> plain, std::string_view key, std::optional<Iv> iv = std::nullopt);

// Deciphers; throws CipherError("cipher text too short") for fewer than 8 bytes.
Bytes DecryptStream(std::span<const std::uint8_t> cipher, std::string_view key);

// Text forms: Base64 of the encryption of the text's bytes, and back.
std::string EncryptString(std::string_view text, std::string_view key, std::optional<Iv> iv = std::nullopt);
std::string DecryptString(std::string_view base64, std::string_view key);

// Base64 of the encryption of a byte buffer.
std::string EncryptBuffer(std::span<const std::uint8_t> plain, std::string_view key);

// Deciphers a byte buffer (the enciphered image records of DATA libraries).
Bytes DecryptBuffer(std::span<const std::uint8_t> cipher, std::string_view key);

}  // namespace brevlin
