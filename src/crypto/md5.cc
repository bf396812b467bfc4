/*
 * Hashes the whole buffer in one libgcrypt call after ensuring its set-up, then writes each of the
 * 16 digest bytes as two hex digits, high nibble first.
 */
#include "crypto/md5.h"

#include <gcrypt.h>

#include "crypto/gcrypt_init.h"

namespace brevlin {

std::string Md5Hex(std::span<const std::uint8_t> data) {
  InitGcrypt();
  std::uint8_t digest[16];
  gcry_md_hash_buffer(GCRY_MD_MD5, digest, data.data(), data.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace brevlin
