// The stream cipher behind every stored secret and protected document of the launcher:
// Blowfish keyed by the SHA-256 digest of a key text, CBC with ciphertext stealing, an
// 8-byte initialisation block in front, so a ciphertext is always 8 bytes longer than
// its plaintext. Nothing is authenticated: a wrong key deciphers to garbage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

using Bytes = std::vector<std::uint8_t>;
using Iv = std::array<std::uint8_t, 8>;

class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// MD5 digest of the bytes as 32 lower-case hexadecimal characters (the password digest
// of the micro-client version package, the checksums of the resource site).
std::string Md5Hex(std::span<const std::uint8_t> data);

// The 6-bit transformation of the image-library headers. EncodeBuf6 writes the
// characters and a zero to dest (room: SixBitEncodedLength(len) + 1) and returns their
// number. DecodeBuf6 decodes complete groups of four characters only, three bytes each
// (a trailing partial group is ignored), writes no terminating zero and returns the
// number of bytes written.
std::size_t EncodeBuf6(std::span<const std::uint8_t> src, char* dest);
std::size_t DecodeBuf6(std::string_view src, std::uint8_t* dest);

// Standard Base64 ("A-Z a-z 0-9 + /", "=" padding). Decoding throws CipherError on
// characters outside the alphabet or a bad length.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
Bytes Base64Decode(std::string_view text);

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace brevlin
